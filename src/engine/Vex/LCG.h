#pragma once

#include <Vex/RandomGenerator.h>
#include <Vex/Types.h>

namespace Vex {

// The 32-bit linear congruential generator: each draw steps
// state = state * 214013 + 2531011 (modulo 2^32) and returns the whole new
// state. Seeding sets the state to the seed and steps it five times, so the
// state starts at seed * 675975949 + 2727824503.
class LCG : public RandomGenerator {
public:
  uint state;

  explicit LCG(uint seed);
  uint Next() override;
};

} // namespace Vex
