#pragma once

#include <Vex/Types.h>
#include <Vex/Vector.h>

#include <vector>

namespace Vex {

// A point-set noise: the distance to the nearest of a set of random points.
class VoronoiNoise3D {
public:
  std::vector<V3> points;

  // count points, each RandV3(low, high) (draws of the engine generator).
  VoronoiNoise3D(uint count, float low, float high);

  // The distance from p to the nearest point (the square root of the largest
  // finite float without points).
  float operator()(const V3& p) const;
};

} // namespace Vex
