// The sensitivity table: the swept parameter stepped from its lower limit
// towards its upper limit, one row of unit cost for each value.
#pragma once

#include "itemcost/table_rows.h"
#include "shell/session.h"

namespace quelbix {

// Writes the table on a cleared screen, then asks "Try another set of data
// (Y/N) > " until the answer is yes or no. True for yes. The rows step from
// the lower limit by running sums; a sum that passes the upper limit by
// rounding alone gives a last row at the limit itself.
bool RunSensitivityTable(Session& s, const SweepSetting& sweep);

}  // namespace quelbix
