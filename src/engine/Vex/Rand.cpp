/*
 * One shared state feeds all these draws, so each draw shifts what later callers get.
 */
#include <Vex/Rand.h>

namespace Vex {

namespace {
uint gRandState = 1;
} // namespace

uint Rand15() {
  gRandState = gRandState * 214013u + 2531011u;
  // From state 1 the new state is 2745024, which gives 41.
  return (gRandState >> 16) & 0x7FFFu;
}

void SeedRand(uint seed) { gRandState = seed; }

float Rand() { return static_cast<float>(Rand15()) * (1.0f / 32768.0f); }

float Rand(float a, float b) { return a + (b - a) * Rand(); }

float RandAngle() { return Rand() * 6.2831855f; }

} // namespace Vex
