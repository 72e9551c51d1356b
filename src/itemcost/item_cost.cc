#include "itemcost/item_cost.h"

namespace quelbix {

// Not built yet: back to the menu at once.
void CalculateItemCost(Session& s) { PollF1Trap(s); }

}  // namespace quelbix
