// Fits the progress function to observed (unit number, labor hours) points (menu choice 1).
#pragma once

#include "shell/session.h"

namespace quelbix {

void DetermineMpfFromData(Session& s);

}  // namespace quelbix
