// Item cost input screens and the sensitivity table (menu choice 3).
#pragma once

#include "shell/session.h"

namespace quelbix {

void CalculateItemCost(Session& s);

}  // namespace quelbix
