// The noises are checked against values worked out here from their formulas.
// The sine and cosine are called through volatile pointers so that the
// compiler cannot fold them at compile time with a differently rounded
// sine than the library's at run time: the hashes magnify a last-place
// difference into a different value.

#include <Vex/DistanceNoise3D.h>
#include <Vex/Noise.h>
#include <Vex/Rand.h>
#include <Vex/VoronoiNoise3D.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace Vex;

namespace {

float SinOf(float x) { return std::sin(x); }
float CosOf(float x) { return std::cos(x); }
// The pointers are volatile themselves, so the target is loaded again at each call and the
// compiler cannot assume which function it reaches.
float (*volatile gSin)(float) = SinOf;
float (*volatile gCos)(float) = CosOf;

const float kMaxFloat = std::numeric_limits<float>::max();

float ExpectedHashSin(float x) {
  const float product = gSin(x) * 41737.0f;
  return product - std::floor(product);
}

// Hash3 of (x, y, z): the chain runs from z to x.
float ExpectedHash3(float x, float y, float z) {
  // Each hash is added to the next coordinate before hashing again, so the order of the arguments
  // matters: swapping x and y generally gives another value.
  const float hz = ExpectedHashSin(z);
  const float hy = ExpectedHashSin(hz + y);
  return ExpectedHashSin(hy + x);
}

// The seeded chain starts from the seed, then runs from z to x.
float ExpectedHash3Seeded(float x, float y, float z, float seed) {
  // A seed of 0 hashes to 0, which makes this chain equal to the unseeded one.
  const float hs = ExpectedHashSin(seed);
  const float hz = ExpectedHashSin(hs + z);
  const float hy = ExpectedHashSin(hz + y);
  return ExpectedHashSin(hy + x);
}

// The third number serves as z in the 3D tests and as the extra hash input or seed in the 2D ones.
// Negative coordinates are included because floor and truncation differ there.
const float kPoints[][3] = {
    {0.25f, 0.75f, 0}, {3.5f, -2.25f, 1.5f}, {-7.125f, 12.0625f, -3}, {100.3f, 0.01f, 7.7f}, {-0.5f, -0.5f, 0.5f},
};

TEST(SineHashes, RoundEveryStepToFloat) {
  for (const auto& p : kPoints) {
    // The comparisons are exact, so the library has to round at the same steps as the formulas
    // above; an intermediate kept in double could change the last bits.
    EXPECT_EQ(HashSin(p[0]), ExpectedHashSin(p[0])) << p[0];
    EXPECT_EQ(Hash3(V3(p[0], p[1], p[2])), ExpectedHash3(p[0], p[1], p[2]));
    EXPECT_EQ(Hash3Seeded(V3(p[0], p[1], p[2]), 4.5f), ExpectedHash3Seeded(p[0], p[1], p[2], 4.5f));
  }
}

TEST(SineHashes, AgreeWithTheFormulaInDoubleUpToTheFloatProduct) {
  // The float product of up to 41737 carries about 1/256 of rounding, so the
  // double computation agrees to that.
  for (double x : {0.1, 1.0, 2.5, -3.75, 10.0, 1234.5}) {
    const double product = std::sin(x) * 41737.0;
    const double expected = product - std::floor(product);
    double difference = std::fabs(HashSin(static_cast<float>(x)) - expected);
    difference = std::min(difference, 1 - difference);  // 0.999 and 0.001 are close
    // From 32768 upwards neighbouring floats are 1/256, about 0.004, apart; 0.01 leaves room for
    // that and for the rounding of the sine itself.
    EXPECT_LT(difference, 0.01) << x;
    const float h = HashSin(static_cast<float>(x));
    EXPECT_TRUE(h >= 0 && h < 1) << h;
  }
  EXPECT_EQ(HashSin(0), 0.0f);
}

// Half a cosine wave: 0 gives exactly 0, 0.5 gives about 0.5 and 1 about 1. The slope is flat at
// both ends, so neighbouring cells join without a crease.
float Ease(float t) { return (1 - gCos(3.1415927f * t)) / 2; }

TEST(ValueNoise2D, BlendsTheCornerHashes) {
  for (const auto& p : kPoints) {
    const float x = p[0], y = p[1], z = p[2];
    const float ix = std::floor(x), iy = std::floor(y);
    const float u = Ease(x - ix), v = Ease(y - iy);
    // Only x and y are blended. z enters the hash as it is, so it selects a pattern instead of
    // being interpolated.
    const float a = ExpectedHash3(ix, iy, z), b = ExpectedHash3(ix + 1, iy, z);
    const float c = ExpectedHash3(ix, iy + 1, z), d = ExpectedHash3(ix + 1, iy + 1, z);
    // Each product is formed in float, and only the sum is carried in double and rounded once at
    // the end. The order of the factors counts as well, since the result is compared bit for bit.
    const double sum = static_cast<double>(a * (1 - v) * (1 - u)) + static_cast<double>(b * (1 - v) * u) +
                       static_cast<double>(c * (1 - u) * v) + static_cast<double>(d * v * u);
    EXPECT_EQ(ValueNoise2D(x, y, z), static_cast<float>(sum)) << x << " " << y << " " << z;
  }
}

TEST(ValueNoise2D, IsTheCornerHashOnTheLatticeAndStaysInRange) {
  for (int x = -3; x <= 3; ++x)
    for (int y = -3; y <= 3; ++y) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // On whole coordinates both eased fractions are 0, so the weights are 1, 0, 0, 0 and the
      // first corner's hash comes back unchanged.
      EXPECT_EQ(ValueNoise2D(fx, fy, 0.5f), Hash3(V3(fx, fy, 0.5f))) << x << " " << y;
    }
  for (int i = 0; i < 200; ++i) {
    // Walks a slanted line from (-17, -29) to about (17.4, 28.9), through negative and positive
    // cells.
    const float value = ValueNoise2D(i * 0.173f - 17, i * 0.291f - 29, 2.0f);
    EXPECT_TRUE(value >= 0 && value < 1) << value;
  }
}

// Each cell holds one feature point, its lower corner plus a hashed offset, and the cell of (x, y)
// is searched with its eight neighbours. The y offset swaps the coordinates and shifts the seed,
// so that it does not repeat the x offset.
float ExpectedWorley2D(float x, float y, float seed) {
  float best = kMaxFloat;
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j) {
      const float cx = std::floor(x) + i, cy = std::floor(y) + j;
      const float fx = cx + ExpectedHash3(cx, cy, seed);
      const float fy = cy + ExpectedHash3(cy, cx, seed + 2.337f);
      best = std::min(best, (x - fx) * (x - fx) + (y - fy) * (y - fy));
    }
  return std::sqrt(best);
}

TEST(WorleyNoise2D, IsTheDistanceToTheNearestFeaturePoint) {
  for (const auto& p : kPoints) {
    EXPECT_EQ(WorleyNoise2D(p[0], p[1], p[2]), ExpectedWorley2D(p[0], p[1], p[2])) << p[0] << " " << p[1];
    // Every candidate in the 3 by 3 block is at most 2 away on each axis, hence the root of 4 + 4.
    EXPECT_LE(WorleyNoise2D(p[0], p[1], p[2]), std::sqrt(8.0f));
  }
  // On the feature point of its own cell the distance is zero.
  const float seed = 3;
  const float fx = 2 + ExpectedHash3(2, -1, seed), fy = -1 + ExpectedHash3(-1, 2, seed + 2.337f);
  EXPECT_EQ(WorleyNoise2D(fx, fy, seed), 0.0f);
}

float ExpectedWorley3D(float x, float y, float z, float seed) {
  float best = kMaxFloat;
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      for (int k = -1; k <= 1; ++k) {
        const float cx = std::floor(x) + i, cy = std::floor(y) + j, cz = std::floor(z) + k;
        // Unlike the 2D version, the coordinates keep their order here, and only the seed, shifted
        // by 0, 1.25 or 1.5, tells the three offsets apart.
        const float dx = x - (cx + ExpectedHash3Seeded(cx, cy, cz, seed));
        const float dy = y - (cy + ExpectedHash3Seeded(cx, cy, cz, seed + 1.25f));
        const float dz = z - (cz + ExpectedHash3Seeded(cx, cy, cz, seed + 1.5f));
        best = std::min(best, dx * dx + dy * dy + dz * dz);
      }
  return std::sqrt(best);
}

TEST(WorleyNoise3D, IsTheDistanceToTheNearestFeaturePoint) {
  for (const auto& p : kPoints)
    EXPECT_EQ(WorleyNoise3D(p[0], p[1], p[2], 0.75f), ExpectedWorley3D(p[0], p[1], p[2], 0.75f))
        << p[0] << " " << p[1] << " " << p[2];
  const float seed = -2;
  const float fx = 1 + ExpectedHash3Seeded(1, 4, -3, seed);
  const float fy = 4 + ExpectedHash3Seeded(1, 4, -3, seed + 1.25f);
  const float fz = -3 + ExpectedHash3Seeded(1, 4, -3, seed + 1.5f);
  EXPECT_EQ(WorleyNoise3D(fx, fy, fz, seed), 0.0f);
}

// The points RandV3(low, high) gives after SeedRand(seed), drawn here.
std::vector<V3> ExpectedPoints(uint seed, uint count, float low, float high) {
  std::vector<V3> points;
  uint state = seed;
  auto draw = [&state, low, high]() {
    // The unsigned state is meant to wrap on overflow. Bits 16 to 30 form the draw, 0 to 32767, so
    // dividing by 32768 keeps the fraction below 1: with bounds -5 and 5, a draw of 16384 gives 0.
    state = state * 214013u + 2531011u;
    return low + (high - low) * (static_cast<float>((state >> 16) & 0x7FFFu) / 32768);
  };
  for (uint i = 0; i < count; ++i) {
    // Declarators are evaluated from left to right, so z takes the first draw and x the last.
    // Draws written as arguments of the V3 call would have no fixed order.
    const float z = draw(), y = draw(), x = draw();
    points.push_back(V3(x, y, z));
  }
  return points;
}

std::vector<float> SortedDistances(const std::vector<V3>& points, const V3& p) {
  // Padded to three entries, so callers may index the first three even for an empty set. The
  // filler is the root of the largest float, the distance the noises report for a missing point.
  std::vector<float> distances;
  for (const V3& point : points) {
    const V3 d = p - point;
    distances.push_back(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
  }
  while (distances.size() < 3) distances.push_back(std::sqrt(kMaxFloat));
  std::sort(distances.begin(), distances.end());
  return distances;
}

// The last probe lies outside both point cubes used below.
const V3 kProbes[] = {V3(0, 0, 0), V3(1, -2, 3), V3(-4.5f, 2.25f, 0.5f), V3(10, 10, 10)};

TEST(DistanceNoise3D, WeighsTheThreeNearestDistances) {
  // The constructor draws from the shared generator, so the seeding must come directly before it,
  // with no other draw in between.
  SeedRand(2024);
  const DistanceNoise3D noise(40, 1, -0.5f, 0.25f, -5, 5);
  const std::vector<V3> points = ExpectedPoints(2024, 40, -5, 5);
  ASSERT_EQ(noise.points.size(), points.size());
  for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(noise.points[i], points[i]) << i;
  for (const V3& p : kProbes) {
    const std::vector<float> d = SortedDistances(points, p);
    // The weights -0.5, 1 and 0.25 belong to the second, first and third distance. The products
    // are rounded to float and then added in double in this order, which the exact comparison
    // relies on.
    const double expected = static_cast<double>(-0.5f * d[1]) + static_cast<double>(1 * d[0]) +
                            static_cast<double>(0.25f * d[2]);
    EXPECT_EQ(noise(p), static_cast<float>(expected)) << p;
  }
}

TEST(DistanceNoise3D, MissingDistancesAreTheLargestFloatsRoot) {
  SeedRand(5);
  // Only the nearest distance has a weight. The missing two are huge but finite, so multiplying
  // them by 0 gives 0, where infinity would give NaN. The offset (3, 4, 0) then leaves 5.
  const DistanceNoise3D one(1, 1, 0, 0, 0, 1);
  const V3 point = ExpectedPoints(5, 1, 0, 1)[0];
  EXPECT_FLOAT_EQ(one(point + V3(3, 4, 0)), 5.0f);
  const DistanceNoise3D none(0, 0, 1, 0, 0, 1);
  EXPECT_FLOAT_EQ(none(V3(0, 0, 0)), std::sqrt(kMaxFloat));
  // Equal distances still fill the second and third place.
  DistanceNoise3D twins(0, 1, 1, 1, 0, 0);
  // The distances are 1, 1 and 2, which add up to 4. If the tie were dropped, a filler distance
  // would take the third place and swamp the sum.
  twins.points = {V3(1, 0, 0), V3(-1, 0, 0), V3(0, 2, 0)};
  EXPECT_FLOAT_EQ(twins(V3(0, 0, 0)), 4.0f);
}

TEST(VoronoiNoise3D, IsTheDistanceToTheNearestPoint) {
  SeedRand(77);
  const VoronoiNoise3D noise(25, -3, 3);
  const std::vector<V3> points = ExpectedPoints(77, 25, -3, 3);
  ASSERT_EQ(noise.points.size(), points.size());
  for (const V3& p : kProbes) EXPECT_EQ(noise(p), SortedDistances(points, p)[0]) << p;
  EXPECT_EQ(noise(points[7]), 0.0f);
  const VoronoiNoise3D empty(0, 0, 1);
  EXPECT_EQ(empty(V3(1, 2, 3)), std::sqrt(kMaxFloat));
}

} // namespace
