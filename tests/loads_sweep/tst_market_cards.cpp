// The sweep over the read paths of the index cards of 市场首页 and the boards of 市场行情 (see sweep.h).
#include "area_test.h"
#include "rows_market.h"

SWEEP_AREA(sweep::market_card_rows)

#include "moc_area_test.cpp"
