#pragma once

#include <Vex/Assert.h>
#include <Vex/Rand.h>
#include <Vex/Types.h>

#include <string>
#include <vector>

namespace Vex {

// pi and 2 pi as the floats the engine uses.
const float kPi = 3.1415927f;
const float kTwoPi = 6.2831855f;

// A uniformly chosen element of a non-empty vector: index Rand15() modulo the
// size. An empty vector stops the program.
template <class T>
const T& RandomChoice(const std::vector<T>& choices) {
  if (!(!choices.empty())) VEX_ASSERT_FAILURE("src/engine/Vex/Math", 196, "!choices.empty()");
  return choices[Rand15() % choices.size()];
}

// The radical inverse of n in the given base, a float in [0, 1) for n >= 0:
// the digits of n (lowest first) become the fraction's digits after the point.
// The base must exceed 1 (anything else, not-a-number included, stops the
// program: the digit loop would never end).
float VanDerCorput(int n, float base);

// n in base 62, least significant digit first, over the digits
// "a".."z", "A".."Z", "0".."9"; 0 gives the empty string.
std::string DecimalToString(uint n);

} // namespace Vex
