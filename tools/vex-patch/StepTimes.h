#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace VexPatch {

// The wall time of each step of a command, printed with --times on standard
// error when the object goes, as "times: read 0.052 s, diff 1.310 s, save
// 0.204 s". A step done twice (reading a second file, say) adds to its first
// time.
class StepTimes {
public:
  explicit StepTimes(bool enabled);
  ~StepTimes();
  StepTimes(const StepTimes&) = delete;
  StepTimes& operator=(const StepTimes&) = delete;

  // The time since the last step ended goes to step.
  void Done(const char* step);

private:
  struct Step {
    std::string name;
    double seconds;
  };
  bool enabled;
  std::chrono::steady_clock::time_point last;
  std::vector<Step> steps;
};

} // namespace VexPatch
