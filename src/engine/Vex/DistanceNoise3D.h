#pragma once

#include <Vex/Types.h>
#include <Vex/Vector.h>

#include <vector>

namespace Vex {

// A point-set noise: the weighted distances to the three nearest of a set of
// random points.
class DistanceNoise3D {
public:
  float w1, w2, w3;
  std::vector<V3> points;

  // count points, each RandV3(low, high) (draws of the engine generator).
  DistanceNoise3D(uint count, float w1, float w2, float w3, float low, float high);

  // w2 * d2 + w1 * d1 + w3 * d3 for the nearest distance d1, the second d2 and
  // the third d3 (summed in double). With fewer than three points a missing
  // distance is the square root of the largest finite float.
  float operator()(const V3& p) const;
};

} // namespace Vex
