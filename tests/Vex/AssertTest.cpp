#include "support/AssertReport.h"
#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VexTest;

namespace {

const char* const kCrashTitle = "Veldra Engine Error";

// The box as it is echoed on standard error: title, text, line end.
const std::string kCrashBox =
    std::string(kCrashTitle) +
    ": The Veldra Engine has failed internally and cannot recover.\n"
    "It would be greatly appreciated if you could report this occurence to us on the forums at " VEX_FORUM_ADDRESS
    " !\nIt would also help if you could include a description of what you were doing at the time of this crash.\n\n"
    "Sorry for the inconvenience, and thanks in advance for your assistance in making the game more stable!\n";

const char* const kCallStack = "<call stack>";

// Whether the line is a call-stack frame: "file\t(line):\tfunction", or
// "address\t(module):\tfile: function" with a hexadecimal address. (Without
// std::regex, which trips a false uninitialised warning under the sanitizers.)
bool IsFrameLine(const std::string& line) {
  const std::string::size_type first = line.find('\t'), second = line.find('\t', first + 1);
  if (first == 0 || first == std::string::npos || second == std::string::npos || second + 1 >= line.size()) return false;
  const std::string where = line.substr(first + 1, second - first - 1);
  if (where.size() < 4 || where.front() != '(' || where.compare(where.size() - 2, 2, "):") != 0) return false;
  const std::string inside = where.substr(1, where.size() - 3);
  if (inside.find_first_not_of("0123456789") == std::string::npos) return true;  // a line number
  const std::string address = line.compare(0, 2, "0x") == 0 ? line.substr(2, first - 2) : line.substr(0, first);
  return !address.empty() && address.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos &&
         line.find(": ", second + 1) != std::string::npos;
}

// The assertion log cut at every line end (the last piece is what follows
// the last one), each run of call-stack frame lines folded into kCallStack.
std::vector<std::string> ReportShape(const std::string& log) {
  std::vector<std::string> shape;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type end = log.find('\n', start);
    const std::string line = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const bool isFrame = IsFrameLine(line);
    if (!isFrame || shape.empty() || shape.back() != kCallStack) shape.push_back(isFrame ? kCallStack : line);
    if (end == std::string::npos) return shape;
    start = end + 1;
  }
}

// The shape of one whole report: the stack, an empty line, the four lines.
std::vector<std::string> ReportOf(const std::string& file, const std::string& line, const std::string& statement) {
  std::vector<std::string> report = AssertReport(file, line, statement);
  report.insert(report.begin(), {kCallStack, ""});
  return report;
}

// The shape of a log holding the reports in order.
std::vector<std::string> LogOf(const std::vector<std::vector<std::string>>& reports) {
  std::vector<std::string> shape;
  for (const std::vector<std::string>& report : reports) shape.insert(shape.end(), report.begin(), report.end());
  shape.push_back("");
  return shape;
}

TEST(AssertFailure, WritesTheReportShowsTheBoxAndExitsWithThree) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("core_probe"), "assert"}, home.Options());
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(LastAssertReport(home), AssertReport("src/engine/Vex/Serializer", "219", "!\">32-bit size_t?? What??\""));
  // The call stack comes first, one line per frame, and names our probe;
  // an empty line parts it from the report's own lines.
  const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
  EXPECT_EQ(ReportShape(report), LogOf({ReportOf("src/engine/Vex/Serializer", "219", "!\">32-bit size_t?? What??\"")}))
      << report;
  EXPECT_NE(report.find("Run"), std::string::npos) << report;
  // The box is echoed on standard error with its whole text, and is all there is.
  EXPECT_EQ(run.err, kCrashBox);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(FileExists(home.UserData() + "crashdumps"));
}

#ifdef VEX_FAIL_DEBUG_INFO_LIBRARY
// The preloaded library ends the process in its first call into the debug
// information, as libdw does when an allocation fails there, or hangs there:
// either way the report is whole, its frames bare.
TEST(AssertFailure, AFrameLookupThatEndsTheProcessOrHangsLeavesBareFramesAndTheWholeReport) {
  for (const char* how : {"exit", "hang"}) {
    SandboxHome home;
    ChildOptions options = home.Options();
    PreloadLibrary(options, VEX_FAIL_DEBUG_INFO_LIBRARY);
    options.environment["VEX_FAIL_DEBUG_INFO"] = how;
    ChildResult run = RunChild({HelperPath("core_probe"), "assert"}, options);
    EXPECT_EQ(run.status, 3) << how << "\n" << run.err;
    const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
    EXPECT_EQ(ReportShape(report), LogOf({ReportOf("src/engine/Vex/Serializer", "219", "!\">32-bit size_t?? What??\"")}))
        << how << "\n" << report;
    // Every frame is an address with its module, and one is the probe's own.
    std::size_t frames = 0;
    for (const std::string& line : TextLines(report)) {
      if (!IsFrameLine(line)) continue;
      ++frames;
      EXPECT_EQ(line.compare(0, 2, "0x"), 0) << how << ": " << line;
      EXPECT_NE(line.find("\t(filename not available): "), std::string::npos) << how << ": " << line;
    }
    EXPECT_GT(frames, 2u) << how << "\n" << report;
    EXPECT_NE(report.find("core_probe):\t"), std::string::npos) << how << "\n" << report;
    EXPECT_EQ(run.err, kCrashBox) << how;
  }
}
#endif

TEST(AssertFailure, ADeepCallStackIsWrittenWhole) {
  // 300 calls deep: the stack is cut at its 128 innermost frames.
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("core_probe"), "assert-deep"}, home.Options());
  EXPECT_EQ(run.status, 3);
  const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
  EXPECT_EQ(ReportShape(report), LogOf({ReportOf("src/engine/Vex/Example", "2", "deep")})) << report;
  std::size_t frames = 0, deep = 0;
  for (const std::string& line : TextLines(report)) {
    if (!IsFrameLine(line)) continue;
    ++frames;
    if (line.find("DeepAssert") != std::string::npos) ++deep;
  }
  EXPECT_EQ(frames, 128u) << report;
  EXPECT_GE(deep, 120u) << report;
}

TEST(AssertFailure, ClosesTheWindowBeforeTheBox) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("core_probe"), "with-window", "assert"}, home.Options());
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "window closed\n");
  EXPECT_EQ(run.err, "window closed\n" + kCrashBox);
  EXPECT_EQ(LastAssertReport(home), AssertReport("src/engine/Vex/Serializer", "219", "!\">32-bit size_t?? What??\""));
}

TEST(AssertFailure, ReportsOfTwoRunsAreAppendedInOrder) {
  SandboxHome home;
  RunChild({HelperPath("core_probe"), "push101"}, home.Options());
  RunChild({HelperPath("core_probe"), "pop-empty"}, home.Options());
  const std::string log = ReadFile(home.UserData() + "logAsserts.txt");
  const std::vector<std::string> lines = TextLines(log);
  std::vector<std::string> statements;
  for (const std::string& line : lines)
    if (line.rfind(" Line : ", 0) == 0) statements.push_back(line);
  EXPECT_EQ(statements, (std::vector<std::string>{" Line : 50", " Line : 45"}));
  EXPECT_EQ(ReportShape(log), LogOf({ReportOf("src/engine/Vex/Stack", "50", "elements.size() < MaxElements"),
                                     ReportOf("src/engine/Vex/Stack", "45", "elements.size()")}))
      << log;
}

TEST(AssertFailure, ASecondFailureDuringTheReportEndsAtOnce) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("core_probe"), "double-assert"}, home.Options());
  EXPECT_EQ(run.status, 3);
  const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
  EXPECT_NE(report.find(" Statement : first"), std::string::npos);
  EXPECT_EQ(report.find(" Statement : second"), std::string::npos);
  EXPECT_EQ(ReportShape(report), LogOf({ReportOf("src/engine/Vex/Example", "1", "first")})) << report;
  // One box only.
  EXPECT_EQ(run.err.find(kCrashTitle), run.err.rfind(kCrashTitle));
  EXPECT_EQ(run.err, kCrashBox);
}

TEST(AssertFailure, WithoutAUserDataFolderTheBoxIsStillShown) {
  // A documents folder that is a file: no folder can be made inside it.
  SandboxHome home;
  const std::string documents = home.Home() + "/file";
  WriteFile(documents, "x");
  ChildResult run = RunChild({HelperPath("core_probe"), "assert"}, SandboxHome::OptionsFor(documents));
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find(kCrashTitle), std::string::npos);
  EXPECT_EQ(run.err, kCrashBox);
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
    EXPECT_EQ(run.out, "[Error] Access violation in segment \n") << action;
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
