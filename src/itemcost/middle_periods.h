// The counter of the unit cost model's middle periods, a loop of its own so
// that its reach past 2^24 can be shown without running 2^24 periods.
#pragma once

#include <cstdint>

#include "shell/numeric.h"

namespace quelbix {

// Calls visit(k) for k = first, first + 1, ... (first: 2 unless given)
// while k <= last, k a whole number held in long double, until visit
// returns false; returns false when it stopped early. The same values as a
// float counter wherever that one is exact (up to 2^24), and exact beyond,
// where a float counter stops advancing. `last` must be below 2^64; the
// model's is below 2^33, as units and rate are rounded into the 32-bit range
// and the rate is above .5 in size.
template <class Visit>
bool ForEachMiddlePeriod(float last, Visit&& visit, std::uint64_t first = 2) {
  const Long limit = last;
  for (std::uint64_t k = first; static_cast<Long>(k) <= limit; ++k)
    if (!visit(static_cast<Long>(k))) return false;
  return true;
}

}  // namespace quelbix
