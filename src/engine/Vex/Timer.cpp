/*
 * Measures elapsed seconds as the difference of two Now readings.
 */
#include <Vex/Timer.h>

#include <atomic>
#include <chrono>

namespace Vex {
namespace {

std::atomic<Timer::TimeSource> gTimeSource(nullptr);

double SteadySeconds() {
  const std::chrono::steady_clock::duration now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}

} // namespace

Timer::Timer() : start(Now()) {}

void Timer::Reset() { start = Now(); }

// Subtracts in double and narrows only the difference, so a large clock reading does not cost
// precision.
float Timer::GetElapsed() const { return static_cast<float>(Now() - start); }

void Timer::SetTimeSource(TimeSource source) { gTimeSource.store(source); }

double Timer::Now() {
  // Loaded once, so the pointer tested is the one called.
  const TimeSource source = gTimeSource.load();
  return source ? source() : SteadySeconds();
}

} // namespace Vex
