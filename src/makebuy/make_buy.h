// Compares making a demand against buying it (menu choice 4).
#pragma once

#include "shell/session.h"

namespace quelbix {

void CompareManufactureAndPurchase(Session& s);

}  // namespace quelbix
