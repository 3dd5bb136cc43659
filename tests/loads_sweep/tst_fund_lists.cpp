// The sweep over the read paths of the ranking and net-value lists (see sweep.h).
#include "area_test.h"
#include "rows_lists.h"

SWEEP_AREA(sweep::list_rows)

#include "moc_area_test.cpp"
