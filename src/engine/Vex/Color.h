#pragma once

#include <Vex/Types.h>
#include <Vex/Vector.h>

namespace Vex {

// RGB <-> HSL, each component in [0, 1] for inputs in [0, 1]. A grey input
// (all components equal) has no hue: ToHSL gives hue 0 and saturation 0 for it.
V3 ToHSL(const V3& rgb);
V3 ToRGB(const V3& hsl);

// (R << 24) | (G << 16) | (B << 8) | A, each channel floor(value * 255) with
// only its low 8 bits kept (no clamping: 1.0 gives 255, 2.0 gives 254).
// A value whose product is not finite or lies outside the 32-bit integers
// gives 0.
uint V3ToColor32(const V3& rgb, float alpha);

} // namespace Vex
