// Unit, cumulative and cumulative average labor hours of any unit (menu choice 2).
#pragma once

#include "shell/session.h"

namespace quelbix {

void CalculateDirectLaborHours(Session& s);

}  // namespace quelbix
