// Crash reports on Windows: minidumps and the walker's frame lines.

#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using namespace VexTest;

namespace {

TEST(AssertFailure, WritesAMinidumpNamedAfterTheTime) {
  SandboxHome home;
  // The clock is read in whole seconds on both sides of the child's run, so a dump stamped during
  // the run must fall between the two values, ends included.
  const long long before = static_cast<long long>(std::time(nullptr));
  ChildResult run = RunChild({HelperPath("core_probe"), "assert"}, home.Options());
  const long long after = static_cast<long long>(std::time(nullptr));
  EXPECT_EQ(run.status, 3);

  std::vector<std::filesystem::path> dumps;
  for (const auto& entry : std::filesystem::directory_iterator(home.UserData() + "crashdumps")) dumps.push_back(entry.path());
  // This must stop the test on failure, because dumps[0] is read below and an empty folder would
  // have no such element.
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0].extension(), ".dmp");
  // The file's stem has to start with a number; std::stoll throws on any other name, which also
  // fails the test.
  const long long seconds = std::stoll(dumps[0].stem().string());
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
  const std::string dump = ReadFile(dumps[0].string());
  // A minidump file begins with the signature MDMP. The size check then rules out a file holding
  // little more than a header.
  EXPECT_EQ(dump.substr(0, 4), "MDMP");
  EXPECT_GT(dump.size(), 1000u);
}

TEST(AssertFailure, FrameLinesNameSourcePositionsOrModules) {
  SandboxHome home;
  RunChild({HelperPath("core_probe"), "assert"}, home.Options());
  const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
  // file, line and function where the debug information tells them...
  EXPECT_TRUE(std::regex_search(report, std::regex(R"((^|\n)[^\t\n]*core_probe\.cpp\t\(\d+\):\tRun\n)"))) << report;
  // The frame of the assertion function itself must appear, with its source line as digits in
  // brackets and its qualified name.
  EXPECT_TRUE(std::regex_search(report, std::regex(R"((^|\n)[^\t\n]*Assert\.cpp\t\(\d+\):\tVex::AssertFailure\n)")))
      << report;
  // ...and address and module elsewhere (the system's own libraries).
  EXPECT_TRUE(std::regex_search(report, std::regex(R"((^|\n)[0-9A-Fa-f]+\t\(kernel32\):\t\(filename not available\): [^\n]+\n)")))
      << report;
}

} // namespace
