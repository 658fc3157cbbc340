#include "support/AssertReport.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

using namespace VexTest;

namespace {

// Each frame of the report's call stack names its function as it is written
// in the source, not as the linker stores it.
TEST(AssertCallStack, NamesFunctionsAsWrittenInTheSource) {
  SandboxHome home;
  const ChildResult run = RunChild({HelperPath("core_probe"), "assert"}, home.Options());
  EXPECT_EQ(run.status, 3);
  const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
  EXPECT_NE(report.find("Vex::AssertFailure(char const*, int, char const*)\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("_ZN3Vex13AssertFailure"), std::string::npos) << report;
}

// A frame of a function built with debug information names its source file
// and the line of the call (the probe is built so in every build).
TEST(AssertCallStack, NamesTheSourceFileAndLineOfEachCall) {
  SandboxHome home;
  const ChildResult run = RunChild({HelperPath("core_probe"), "assert-located"}, home.Options());
  EXPECT_EQ(run.status, 3);
  const std::string line = run.out.substr(0, run.out.find('\n'));
  ASSERT_FALSE(line.empty()) << run.out;
  const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
  EXPECT_NE(report.find("tests/helpers/core_probe.cpp\t(" + line + "):\t(anonymous namespace)::Run("), std::string::npos)
      << "line " << line << "\n" << report;
  // Nothing but text: no byte of the buffer the lines pass through.
  EXPECT_EQ(report.find('\0'), std::string::npos);
}

// The deep probe's frames carry long names: its call stack is more text than
// a pipe holds at once, and still arrives whole, the report after it.
TEST(AssertCallStack, MoreTextThanAPipeHoldsArrivesWhole) {
  SandboxHome home;
  const ChildResult run = RunChild({HelperPath("core_probe"), "assert-deep"}, home.Options());
  EXPECT_EQ(run.status, 3);
  const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
  EXPECT_GT(report.size(), std::size_t(1) << 16);
  EXPECT_EQ(LastAssertReport(home), AssertReport("src/engine/Vex/Example", "2", "deep"));
}

} // namespace
