#include "progress/labor_hours.h"

namespace quelbix {

// Not built yet: back to the menu at once.
void CalculateDirectLaborHours(Session& s) { PollF1Trap(s); }

}  // namespace quelbix
