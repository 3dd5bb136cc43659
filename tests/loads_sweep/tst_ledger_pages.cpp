// The sweep over the read paths of a ledger's pages 持仓明细, 收益分析 and 交易记录 (see sweep.h).
#include "area_test.h"
#include "rows_ledger.h"

SWEEP_AREA(sweep::ledger_page_rows)

#include "moc_area_test.cpp"
