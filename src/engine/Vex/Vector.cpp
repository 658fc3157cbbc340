#include <Vex/Rand.h>
#include <Vex/Vector.h>

namespace Vex {

V3 RandV3(float low, float high) {
  const float range = high - low;
  const float z = low + range * Rand();
  const float y = low + range * Rand();
  const float x = low + range * Rand();
  return V3(x, y, z);
}

} // namespace Vex
