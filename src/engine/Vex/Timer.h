#pragma once

namespace Vex {

// A restartable stopwatch over the monotonic clock.
class Timer {
public:
  // Starts the timer.
  Timer();

  // Starts again from zero.
  void Reset();
  // Seconds since construction or the last Reset.
  float GetElapsed() const;

  // Where every timer reads the time: a function returning monotonic seconds
  // from any fixed origin. Null (the default) is the system's steady clock.
  // Tests set their own to drive timers without waiting.
  typedef double (*TimeSource)();
  static void SetTimeSource(TimeSource source);
  // The current time of the time source, in seconds.
  static double Now();

private:
  double start;
};

} // namespace Vex
