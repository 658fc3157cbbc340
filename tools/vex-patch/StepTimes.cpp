/*
 * Splits a command's running time into named steps: each Done charges the time since the previous
 * one, or since construction, to its step, and the destructor prints the sums in order of first
 * use.
 */
#include "StepTimes.h"

#include <cstdio>

namespace VexPatch {

StepTimes::StepTimes(bool enabled) : enabled(enabled), last(std::chrono::steady_clock::now()) {}

void StepTimes::Done(const char* step) {
  // The steady clock is not moved by changes to the system time.
  const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - last).count();
  last = now;
  for (Step& known : steps)
    if (known.name == step) {
      known.seconds += seconds;
      return;
    }
  steps.push_back({step, seconds});
}

StepTimes::~StepTimes() {
  if (!enabled || steps.empty()) return;
  std::string line = "times: ";
  for (const Step& step : steps) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%s %.3f s", &step == &steps.front() ? "" : ", ", step.name.c_str(),
                  step.seconds);
    line += text;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace VexPatch
