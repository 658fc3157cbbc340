#include "support/AssertReport.h"
#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VexTest;

namespace {

const char* const kCrashTitle = "Veldra Engine Error";

TEST(AssertFailure, WritesTheReportShowsTheBoxAndExitsWithThree) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("core_probe"), "assert"}, home.Options());
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(LastAssertReport(home), AssertReport("src/engine/Vex/Serializer", "219", "!\">32-bit size_t?? What??\""));
  // The call stack comes first, one line per frame, and names our probe.
  const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
  EXPECT_NE(report.find("\t("), std::string::npos) << report;
  EXPECT_NE(report.find("Run"), std::string::npos) << report;
  // The box is echoed on standard error with its whole text.
  EXPECT_NE(run.err.find(std::string(kCrashTitle) + ": The Veldra Engine has failed internally and cannot recover.\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("report this occurence to us on the forums at "), std::string::npos);
  EXPECT_NE(run.err.find("assistance in making the game more stable!"), std::string::npos);
  EXPECT_TRUE(FileExists(home.UserData() + "crashdumps"));
}

TEST(AssertFailure, ReportsOfTwoRunsAreAppendedInOrder) {
  SandboxHome home;
  RunChild({HelperPath("core_probe"), "push101"}, home.Options());
  RunChild({HelperPath("core_probe"), "pop-empty"}, home.Options());
  const std::vector<std::string> lines = TextLines(ReadFile(home.UserData() + "logAsserts.txt"));
  std::vector<std::string> statements;
  for (const std::string& line : lines)
    if (line.rfind(" Line : ", 0) == 0) statements.push_back(line);
  EXPECT_EQ(statements, (std::vector<std::string>{" Line : 50", " Line : 45"}));
}

TEST(AssertFailure, ASecondFailureDuringTheReportEndsAtOnce) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("core_probe"), "double-assert"}, home.Options());
  EXPECT_EQ(run.status, 3);
  const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
  EXPECT_NE(report.find(" Statement : first"), std::string::npos);
  EXPECT_EQ(report.find(" Statement : second"), std::string::npos);
  // One box only.
  EXPECT_EQ(run.err.find(kCrashTitle), run.err.rfind(kCrashTitle));
}

TEST(AssertFailure, WithoutAUserDataFolderTheBoxIsStillShown) {
  // A documents folder that is a file: no folder can be made inside it.
  SandboxHome home;
  const std::string documents = home.Home() + "/file";
  WriteFile(documents, "x");
  ChildResult run = RunChild({HelperPath("core_probe"), "assert"}, SandboxHome::OptionsFor(documents));
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find(kCrashTitle), std::string::npos);
}

TEST(AssertFailure, CoreInvariantsReportTheirSourceAndStatement) {
  const InvariantCase cases[] = {
      {"push101", "src/engine/Vex/Stack", "50", "elements.size() < MaxElements"},
      {"pop-empty", "src/engine/Vex/Stack", "45", "elements.size()"},
      {"top-empty", "src/engine/Vex/Stack", "27", "elements.size()"},
      {"null-autoptr", "src/engine/Vex/AutoPtr", "68", "!\"Attempt to access null autopointer\""},
      {"null-autoptr-arrow", "src/engine/Vex/AutoPtr", "61", "!\"Attempt to access null autopointer\""},
      {"null-pointer", "src/engine/Vex/Pointer", "60", "!\"Attempt to dereference null pointer.\""},
      {"null-reference", "src/engine/Vex/Reference", "89", "!\"Attempt to access null reference\""},
      {"vector-index", "src/engine/Vex/BaseVector", "33", "index < _size"},
      {"lock-twice", "src/engine/Vex/LockableVector", "36", "!locked"},
      {"unlock-unlocked", "src/engine/Vex/LockableVector", "41", "locked"},
  };
  ExpectInvariantReports("core_probe", cases);
}

TEST(SignalHandlers, FatalSignalsAndTerminationGoThroughTheReport) {
  for (const char* action : {"segfault", "access-violation", "terminate"}) {
    SandboxHome home;
    ChildResult run = RunChild({HelperPath("core_probe"), action}, home.Options());
    EXPECT_EQ(run.status, 3) << action;
    EXPECT_NE(run.out.find("[Error] Access violation in segment \n"), std::string::npos) << action << run.out;
    EXPECT_EQ(LastAssertReport(home), AssertReport("src/engine/Vex/OS", "25", "!\"Access Violation\"")) << action;
  }
}

TEST(PrintFile, WritesTheBracketedPosition) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("core_probe"), "print-file"}, home.Options());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "[src/engine/Vex/Example @ 7]\n");
}

} // namespace
