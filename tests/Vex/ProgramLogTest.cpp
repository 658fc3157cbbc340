#include <Vex/ProgramLog.h>

#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

// The lines stored since `first`.
std::vector<std::string> EntriesSince(uint first) {
  std::vector<std::string> lines;
  for (uint i = first; i < ProgramLog::GetEntries(); ++i) lines.push_back(ProgramLog::GetEntry(static_cast<int>(i)));
  return lines;
}

struct SplitCase {
  void (*log)(const std::string&);
  std::string text;
  std::vector<std::string> stored;
};

TEST(ProgramLog, PrefixesAndSplitsIntoLines) {
  const SplitCase cases[] = {
      {ProgramLog::Message, "", {}},
      {ProgramLog::Message, "plain", {"plain"}},
      {ProgramLog::Event, "started", {"[Event] started"}},
      {ProgramLog::Warning, "two\nwords", {"[Warning] two", "words"}},
      {ProgramLog::Error, "ends in newline\n", {"[Error] ends in newline"}},
      {ProgramLog::Message, "a\n\nb", {"a", "", "b"}},
  };
  for (const SplitCase& c : cases) {
    const uint before = ProgramLog::GetEntries();
    testing::internal::CaptureStdout();
    c.log(c.text);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(EntriesSince(before), c.stored) << c.text;
    std::string expectedOutput;
    for (const std::string& line : c.stored) expectedOutput += line + "\n";
    EXPECT_EQ(printed, expectedOutput) << c.text;
  }
}

TEST(ProgramLog, FileIsTruncatedAtStartAndHoldsTheStoredLines) {
  SandboxHome home;
  RunChild({HelperPath("core_probe"), "log", "first run"}, home.Options());
  ChildResult run = RunChild({HelperPath("core_probe"), "log", "one", "two\nthree"}, home.Options());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "one\ntwo\nthree\n");
  EXPECT_EQ(ReadFile(home.UserData() + "logErrors.txt"), "one\ntwo\nthree\n");
}

TEST(ProgramLog, StopsAcceptingMessagesAtOneThousandLines) {
  SandboxHome home;
  // A message arriving at 999 stored lines goes in whole; after that all is dropped.
  ChildResult whole = RunChild({HelperPath("core_probe"), "log-lines", "999", "x\ny\nz"}, home.Options());
  EXPECT_EQ(whole.status, 0);
  EXPECT_NE(whole.out.find("line 998\nx\ny\nz\nentries 1002\n"), std::string::npos);
  EXPECT_EQ(whole.out.find("[Error] after"), std::string::npos);

  ChildResult full = RunChild({HelperPath("core_probe"), "log-lines", "1000", "dropped"}, home.Options());
  EXPECT_NE(full.out.find("line 999\nentries 1000\n"), std::string::npos);
  const std::string file = ReadFile(home.UserData() + "logErrors.txt");
  EXPECT_EQ(file.find("dropped"), std::string::npos);
  EXPECT_EQ(file.find("[Error] after"), std::string::npos);
  EXPECT_NE(file.find("line 999\n"), std::string::npos);
}

TEST(ProgramLog, CriticalLogsShowsTheBoxAndExitsWithOne) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("core_probe"), "critical", "disk on fire"}, home.Options());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "[CRITICAL] disk on fire\nShutting down due to critical error.\n");
  EXPECT_EQ(run.err, "ERROR: Shutting down due to critical error:\ndisk on fire\n");
  EXPECT_EQ(ReadFile(home.UserData() + "logErrors.txt"), run.out);
}

TEST(ProgramLog, ConsoleOnlyLeavesThePlayersLogAlone) {
  SandboxHome home;
  RunChild({HelperPath("core_probe"), "log", "player"}, home.Options());
  ChildResult tool = RunChild({HelperPath("core_probe"), "log-console", "tool"}, home.Options());
  EXPECT_EQ(tool.out, "tool\n");
  EXPECT_EQ(ReadFile(home.UserData() + "logErrors.txt"), "player\n");
}

} // namespace
