// The sweep over the read paths of the market statistics pages and the fund map (see sweep.h).
#include "area_test.h"
#include "rows_lists.h"

SWEEP_AREA(sweep::market_stats_rows)

#include "moc_area_test.cpp"
