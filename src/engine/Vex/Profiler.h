#pragma once

#include <Vex/Module.h>

#include <string>

namespace Vex {

class ProfilerReport;

// The sampling profiler. The main thread marks its work with nested, named
// sections; a worker thread counts, while a run is in progress, one sample
// about every 10 microseconds for the path of the sections open at that
// moment (the names joined by " -> ", outermost first).
//
// The profiler is a module: the module manager owns it and updates it once a
// frame, which counts the frames of a run and ends a timed run.
class Profiler : public Module {
public:
  // Opens a section inside the open ones. The name must not be empty; at
  // most 100 sections can be open.
  virtual void BeginSection(const std::string& segment) = 0;
  // Closes the innermost section. During a run it first waits for the GPU,
  // so that queued GPU work is charged to the section it belongs to.
  virtual void EndSection() = 0;
  // Starts a run that reports itself at the first frame at least `seconds`
  // after its start; 0 or less never reports by itself.
  virtual void ProfileFor(float seconds) = 0;
  // The path of the open sections; "" when none is open. Equal paths are the
  // same pointer, which stays valid for the life of the process.
  virtual const char* GetLocation() const = 0;
  // Starts a run without a time limit, with fresh counts.
  virtual void Start() = 0;
  // Ends the run and hands its report to the report hook.
  virtual void Report() = 0;

  // Waits until the GPU has finished its queued work; set by the renderer.
  // Without one, closing a section waits for nothing.
  typedef void (*GpuWaitHook)();
  static void SetGpuWaitHook(GpuWaitHook hook);

  // Shows a finished run's report; set by the user interface. Without one,
  // the report is written to the program log.
  typedef void (*ReportHook)(const ProfilerReport& report);
  static void SetReportHook(ReportHook hook);
};

// The single profiler, created on first use; creating it registers it with
// the module manager. Once the manager has deleted it, the next call creates
// a new one.
Profiler* GetProfiler();

} // namespace Vex
