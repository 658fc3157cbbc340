#pragma once

#include <Vex/Types.h>

namespace Vex {

// The engine's process-wide 15-bit generator, the same on every platform:
// state = state * 214013 + 2531011 (modulo 2^32), each draw returning bits 16
// to 30 of the new state, 0 to 32767. It reproduces the sequence of the
// Windows C runtime's rand()/srand() (the state starts as if seeded with 1).
// Every engine draw that scales by 1/32768 uses it. Unguarded: main thread only.

const uint kRand15Max = 32767;

uint Rand15();
void SeedRand(uint seed);

// Rand15() * 2^-15, in [0, 1).
float Rand();
// a + (b - a) * Rand().
float Rand(float a, float b);
// Rand() * 6.2831855, in [0, 2 pi).
float RandAngle();

} // namespace Vex
