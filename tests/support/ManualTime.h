#pragma once

#include <Vex/Timer.h>

namespace VexTest {

// Drives every Vex::Timer by hand while it lives: time stands still until
// the test advances it.
class ManualTime {
public:
  explicit ManualTime(double start = 1000.0) {
    now = start;
    Vex::Timer::SetTimeSource(&Read);
  }
  ~ManualTime() { Vex::Timer::SetTimeSource(nullptr); }
  ManualTime(const ManualTime&) = delete;
  ManualTime& operator=(const ManualTime&) = delete;

  void Advance(double seconds) { now += seconds; }

private:
  static double Read() { return now; }
  static inline double now = 0;
};

} // namespace VexTest
