/*
 * Hashes lattice points through chained sines and builds two kinds of noise on them. Value noise
 * blends the hashes at a cell's four corners, while cellular noise uses hashes as offsets that
 * place a point in each cell. No state is kept between calls.
 */
#include <Vex/Math.h>
#include <Vex/Noise.h>

#include <cmath>
#include <limits>

namespace Vex {

namespace {

// Floor rounds down, so negative input wraps upwards: -0.25 gives 0.75, not -0.25.
float Frac(float x) { return x - std::floor(x); }

// Flat at both ends, so neighbouring cells join without a crease.
float Ease(float t) { return (1 - std::cos(kPi * t)) / 2; }

} // namespace

float HashSin(float x) {
  const float product = std::sin(x) * 41737.0f;
  return Frac(product);
}

float Hash3(const V3& p) {
  float h = HashSin(p.z);
  h = HashSin(h + p.y);
  return HashSin(h + p.x);
}

float Hash3Seeded(const V3& p, float seed) {
  float h = HashSin(seed);
  h = HashSin(h + p.z);
  h = HashSin(h + p.y);
  return HashSin(h + p.x);
}

// At x = 2.5 and a whole y, u is 0.5 and v is 0, so the result is about (a + b) / 2.
float ValueNoise2D(float x, float y, float z) {
  const float ix = std::floor(x), iy = std::floor(y);
  const float u = Ease(x - ix), v = Ease(y - iy);
  const float a = Hash3(V3(ix, iy, z));
  const float b = Hash3(V3(ix + 1, iy, z));
  const float c = Hash3(V3(ix, iy + 1, z));
  const float d = Hash3(V3(ix + 1, iy + 1, z));
  // Each term in float, the sum in double.
  double sum = a * (1 - v) * (1 - u);
  sum += b * (1 - v) * u;
  sum += c * (1 - u) * v;
  sum += d * v * u;
  return static_cast<float>(sum);
}

float WorleyNoise2D(float x, float y, float seed) {
  const float cellX = std::floor(x), cellY = std::floor(y);
  // On diagonal cells (cx == cy) swapping the coordinates changes nothing; the second seed keeps
  // the two offsets apart there.
  const float seed2 = seed + 2.337f;
  float best = std::numeric_limits<float>::max();
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j) {
      const float cx = cellX + static_cast<float>(i), cy = cellY + static_cast<float>(j);
      const float fx = cx + Hash3(V3(cx, cy, seed));
      const float fy = cy + Hash3(V3(cy, cx, seed2));
      const float dx = x - fx, dy = y - fy;
      // Squared distances order the same way, so one root at the end is enough.
      const float distance = dx * dx + dy * dy;
      if (distance < best) best = distance;
    }
  return std::sqrt(best);
}

float WorleyNoise3D(float x, float y, float z, float seed) {
  const V3 p(x, y, z);
  const V3 cell = Floor(p);
  const float seedY = seed + 1.25f, seedZ = seed + 1.5f;
  float best = std::numeric_limits<float>::max();
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      for (int k = -1; k <= 1; ++k) {
        const V3 c = cell + V3(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k));
        const V3 feature = c + V3(Hash3Seeded(c, seed), Hash3Seeded(c, seedY), Hash3Seeded(c, seedZ));
        const float distance = LengthSquared(p - feature);
        if (distance < best) best = distance;
      }
  return std::sqrt(best);
}

} // namespace Vex
