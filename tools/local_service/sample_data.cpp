#include "sample_data.h"

#include <algorithm>

SampleData::SampleData(int fund_count) : fund_count_(std::max(0, fund_count)) {}
