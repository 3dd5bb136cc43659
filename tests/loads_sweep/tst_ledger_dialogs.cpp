// The sweep over the read paths of the dialogs the ledger page opens (see sweep.h).
#include "area_test.h"
#include "rows_ledger.h"

SWEEP_AREA(sweep::ledger_dialog_rows)

#include "moc_area_test.cpp"
