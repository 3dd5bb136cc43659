// The sweep over the user's own reads outside the ledger (see sweep.h).
#include "area_test.h"
#include "rows_account.h"

SWEEP_AREA(sweep::account_rows)

#include "moc_area_test.cpp"
