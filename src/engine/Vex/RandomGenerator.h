#pragma once

#include <Vex/Types.h>

namespace Vex {

// A source of 32-bit draws. A draw becomes a float in [0, 1) by multiplying
// it by 2^-32.
//
// The generator stack: a process-wide stack of current generators, at most
// Stack::MaxElements (100) deep, that does not own them. Pushing a 101st or
// popping an empty stack stops the program. Unguarded: main thread only.
class RandomGenerator {
public:
  virtual ~RandomGenerator();
  virtual uint Next() = 0;

  // Pushes this generator on the generator stack / removes the top entry.
  void Push();
  static void Pop();
  // The top of the generator stack, or null when it is empty.
  static RandomGenerator* GetCurrent();
};

// A new LCG seeded with seed (caller owns).
RandomGenerator* CreateLCG(int seed);
// CreateLCG of the float's 32-bit pattern.
RandomGenerator* CreateLCG(float seed);

} // namespace Vex
