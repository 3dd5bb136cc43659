// The sweep over the read paths of the detail windows' trends, dividends and splits (see sweep.h).
#include "area_test.h"
#include "rows_detail.h"

SWEEP_AREA(sweep::detail_trend_rows)

#include "moc_area_test.cpp"
