// The sweep over the read paths of the new funds, ratings, companies (see sweep.h).
#include "area_test.h"
#include "rows_lists.h"

SWEEP_AREA(sweep::directory_rows)

#include "moc_area_test.cpp"
