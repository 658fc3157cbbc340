#include <Vex/Color.h>

#include <cmath>

namespace Vex {

V3 ToHSL(const V3& rgb) {
  const float r = rgb.x, g = rgb.y, b = rgb.z;
  float max = r, min = r;
  if (g > max) max = g;
  if (b > max) max = b;
  if (g < min) min = g;
  if (b < min) min = b;
  const float l = (max + min) / 2;
  const float d = max - min;
  if (max == min) return V3(0, 0, l); // grey: no hue, no saturation
  const float s = l > 0.5f ? d / (2 - (max + min)) : d / (max + min);
  float h;
  if (max == r)
    h = (g - b) / d + (g < b ? 6.0f : 0.0f);
  else if (max == g)
    h = (b - r) / d + 2;
  else
    h = (r - g) / d + 4;
  return V3(h / 6, s, l);
}

namespace {

float Hue(float p, float q, float t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 0.16666667f) return p + (q - p) * 6 * t;
  if (t < 0.5f) return q;
  if (t < 0.6666667f) return p + (q - p) * (0.6666667f - t) * 6;
  return p;
}

// floor(value * 255) as an integer, low 8 bits. A product that is not finite or
// does not fit in 32 bits gives 0, as the SSE conversion's out-of-range value
// (0x80000000) would.
uint Channel(float value) {
  const float scaled = std::floor(value * 255);
  if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f)) return 0;
  return static_cast<uint>(static_cast<int>(scaled)) & 0xFFu;
}

} // namespace

V3 ToRGB(const V3& hsl) {
  const float h = hsl.x, s = hsl.y, l = hsl.z;
  const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
  const float p = 2 * l - q;
  const float third = 0.33333334f;
  return V3(Hue(p, q, h + third), Hue(p, q, h), Hue(p, q, h - third));
}

uint V3ToColor32(const V3& rgb, float alpha) {
  return (Channel(rgb.x) << 24) | (Channel(rgb.y) << 16) | (Channel(rgb.z) << 8) | Channel(alpha);
}

} // namespace Vex
