#include "makebuy/make_buy.h"

namespace quelbix {

// Not built yet: back to the menu at once.
void CompareManufactureAndPurchase(Session& s) { PollF1Trap(s); }

}  // namespace quelbix
