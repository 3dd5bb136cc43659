#include "services/number_display.h"

#include "common/json_text.h"

namespace services {

QString number_display(double value)
{
    return float_text(value);
}

} // namespace services
