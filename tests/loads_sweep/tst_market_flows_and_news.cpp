// The sweep over the read paths of the fund flows of 市场行情 and the news of 市场首页 (see sweep.h).
#include "area_test.h"
#include "rows_market.h"

SWEEP_AREA(sweep::market_flow_and_news_rows)

#include "moc_area_test.cpp"
