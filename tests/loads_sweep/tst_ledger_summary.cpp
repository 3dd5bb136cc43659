// The sweep over the read paths of the ledger page's ledger list and account summary (see sweep.h).
#include "area_test.h"
#include "rows_ledger.h"

SWEEP_AREA(sweep::ledger_summary_rows)

#include "moc_area_test.cpp"
