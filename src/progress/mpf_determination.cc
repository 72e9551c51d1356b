#include "progress/mpf_determination.h"

namespace quelbix {

// Not built yet: back to the menu at once.
void DetermineMpfFromData(Session& s) { PollF1Trap(s); }

}  // namespace quelbix
