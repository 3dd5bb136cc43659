// The sweep over the read paths of the Shanghai Composite's day on 市场首页 (see sweep.h).
#include "area_test.h"
#include "rows_market.h"

SWEEP_AREA(sweep::market_trend_rows)

#include "moc_area_test.cpp"
