#include <Vex/Rand.h>
#include <Vex/Vector.h>

#include <cfloat>

// The math and noise code fixes which steps round to float; x87 arithmetic
// with its extended intermediates would give other results. 32-bit x86
// builds use SSE2 (-msse2 -mfpmath=sse).
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "float arithmetic must round to float: build 32-bit x86 code with -msse2 -mfpmath=sse"
#endif

namespace Vex {

V3 RandV3(float low, float high) {
  const float range = high - low;
  const float z = low + range * Rand();
  const float y = low + range * Rand();
  const float x = low + range * Rand();
  return V3(x, y, z);
}

} // namespace Vex
