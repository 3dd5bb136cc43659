// The sweep over the read paths of the managers, dividend and split records (see sweep.h).
#include "area_test.h"
#include "rows_lists.h"

SWEEP_AREA(sweep::manager_and_record_rows)

#include "moc_area_test.cpp"
