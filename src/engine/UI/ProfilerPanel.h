#pragma once

// The profiling report as a panel of the interface (internal: the engine's
// sources, the tests and the benchmarks). The first drawing widget installs
// ShowProfilerReport as the profiler's report hook, so that a program with an
// interface sees its reports in the left area of its active screen frame.

#include <Vex/UI/UIWidget.h>

namespace Vex {
class ProfilerReport;
}

// The report's panel: a column with a close button, the title, a divider,
// the summary and the table of locations, in a scroll panel. Owned by the
// caller.
UIWidget* CreateUIProfilerReport(const Vex::ProfilerReport& report);
// The report hook: the panel added at (0, 0) to the left area of the active
// screen frame; without one, the report's lines go to the program log after
// a warning that says why.
void ShowProfilerReport(const Vex::ProfilerReport& report);
// Makes ShowProfilerReport the profiler's report hook.
void InstallProfilerReportPanel();
