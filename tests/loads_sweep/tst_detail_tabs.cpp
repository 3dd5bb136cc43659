// The sweep over the read paths of the other tabs of the detail window (see sweep.h).
#include "area_test.h"
#include "rows_detail.h"

SWEEP_AREA(sweep::detail_tab_rows)

#include "moc_area_test.cpp"
