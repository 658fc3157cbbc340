#pragma once

#include <Vex/Vector.h>

namespace Vex {

// Lattice noises built on sine hashes. All steps are float: frac(x) is
// x - floor(x) and each hash rounds sin(x) * 41737 to float before taking the
// fraction. The C library's sine may differ in the last place between
// platforms, which the hashes magnify: the values are reproducible on one
// platform, not across platforms.

// frac(sin(x) * 41737), in [0, 1).
float HashSin(float x);
// HashSin chained over z, then y, then x.
float Hash3(const V3& p);
// HashSin chained over the seed, then z, y and x.
float Hash3Seeded(const V3& p, float seed);

// Value noise in [0, 1): the corner hashes of the unit cell around (x, y)
// blended with the ease (1 - cos(pi t)) / 2; z selects the slice of the
// lattice and is used unfloored.
float ValueNoise2D(float x, float y, float z);

// Cellular noise: the distance from (x, y) / (x, y, z) to the nearest feature
// point, one point per unit cell placed by the hashes (the cells around the
// point's own are searched).
float WorleyNoise2D(float x, float y, float seed);
float WorleyNoise3D(float x, float y, float z, float seed);

} // namespace Vex
