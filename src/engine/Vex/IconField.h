#pragma once

// What icons compute without a window: the shader header of a field, the
// fixed icons' fields and the random icons' fields. Internal; Icon.h is
// the public face.

#include <Vex/Density.h>
#include <Vex/RandomGenerator.h>
#include <Vex/Reference.h>
#include <Vex/Vector.h>

#include <string>

namespace Vex {

// The most mirrors (Density::Mirror) a random icon stacks: each one prints
// the point expression below it twice, so k of them print it 2^k times, and
// the compile time grows faster still (on llvmpipe, for twelve shapes: about
// 0.3 s with 4 mirrors, 1.7 s with 6, 13 s with 8).
const int kMaxIconMirrors = 4;

namespace IconField {

// The rectangle of the fixed and the random icons: the square from -1 to 1
// in the field's x-y plane.
const V3 kOrigin(-1, -1, 0);
const V3 kDU(2, 0, 0);
const V3 kDV(0, 2, 0);

// "#define FIELDFN " + the expression + "\n#define ORIGIN " ... "\n#define DV "
// + dv, no final newline. A null field stops the program.
std::string Header(const Reference<Density>& density, const V3& origin, const V3& du, const V3& dv);

// A draw as a float in [0, 1): Next() * 2^-32 rounded down to the float's
// 24 bits (the plain float product rounds the largest draws up to 1).
float Unit(RandomGenerator& generator);

Reference<Density> Bullet();
Reference<Density> Close();
Reference<Density> Expand();
// The random icon's field from the generator's draws.
Reference<Density> Random(RandomGenerator& generator);

} // namespace IconField
} // namespace Vex
