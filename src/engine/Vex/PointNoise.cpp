/*
 * Two noise functions over a fixed cloud of random points: one adds up the weighted distances to
 * the three nearest points, the other returns the distance to the nearest. The points are drawn
 * once, in the constructor, and each call scans them all.
 */
#include <Vex/DistanceNoise3D.h>
#include <Vex/VoronoiNoise3D.h>

#include <cmath>
#include <limits>

namespace Vex {

namespace {

std::vector<V3> RandomPoints(uint count, float low, float high) {
  std::vector<V3> points;
  points.reserve(count);
  for (uint i = 0; i < count; ++i) points.push_back(RandV3(low, high));
  return points;
}

} // namespace

DistanceNoise3D::DistanceNoise3D(uint count, float w1, float w2, float w3, float low, float high)
    : w1(w1), w2(w2), w3(w3), points(RandomPoints(count, low, high)) {}

float DistanceNoise3D::operator()(const V3& p) const {
  float d1 = std::numeric_limits<float>::max();
  float d2 = d1, d3 = d1;
  for (const V3& point : points) {
    const float d = LengthSquared(p - point);
    // Squared distances keep the same order, so roots wait until the end. With 1, 4 and 9 held, a
    // d of 2 leaves 1, 2 and 4.
    if (d < d1) {
      d3 = d2;
      d2 = d1;
      d1 = d;
    } else if (d < d2) {
      d3 = d2;
      d2 = d;
    } else if (d < d3) {
      d3 = d;
    }
  }
  double sum = w2 * std::sqrt(d2);
  sum += w1 * std::sqrt(d1);
  sum += w3 * std::sqrt(d3);
  return static_cast<float>(sum);
}

VoronoiNoise3D::VoronoiNoise3D(uint count, float low, float high) : points(RandomPoints(count, low, high)) {}

float VoronoiNoise3D::operator()(const V3& p) const {
  float best = std::numeric_limits<float>::max();
  for (const V3& point : points) {
    const float d = LengthSquared(p - point);
    if (d < best) best = d;
  }
  return std::sqrt(best);
}

} // namespace Vex
