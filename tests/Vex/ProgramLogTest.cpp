#include <Vex/ProgramLog.h>

#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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
  // The file is opened at the first line: a run that logs nothing leaves it alone.
  RunChild({HelperPath("core_probe"), "userdata"}, home.Options());
  EXPECT_EQ(ReadFile(home.UserData() + "logErrors.txt"), "first run\n");
  ChildResult run = RunChild({HelperPath("core_probe"), "log", "one", "two\nthree"}, home.Options());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "one\ntwo\nthree\n");
  EXPECT_EQ(ReadFile(home.UserData() + "logErrors.txt"), "one\ntwo\nthree\n");
}

#ifndef _WIN32
TEST(ProgramLog, EveryLineIsWrittenOutAtOnce) {
  // Killed right after its messages, the child leaves no buffer to write out
  // at exit: what reached the console and the file was flushed line by line.
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("core_probe"), "log-killed", "one", "two\nthree"}, home.Options());
  EXPECT_EQ(run.signal, SIGKILL);
  EXPECT_EQ(run.out, "one\ntwo\nthree\n");
  EXPECT_EQ(ReadFile(home.UserData() + "logErrors.txt"), "one\ntwo\nthree\n");
}
#endif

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
  const std::string lines = "[CRITICAL] disk on fire\nShutting down due to critical error.\n";
  const std::string box = "ERROR: Shutting down due to critical error:\ndisk on fire\n";
  // An open application window is closed first, before anything is logged.
  for (bool window : {false, true}) {
    SandboxHome home;
    std::vector<std::string> argv = {HelperPath("core_probe"), "critical", "disk on fire"};
    if (window) argv.insert(argv.begin() + 1, "with-window");
    ChildResult run = RunChild(argv, home.Options());
    const std::string closed = window ? "window closed\n" : "";
    EXPECT_EQ(run.status, 1) << window;
    EXPECT_EQ(run.out, closed + lines) << window;
    EXPECT_EQ(run.err, closed + box) << window;
    EXPECT_EQ(ReadFile(home.UserData() + "logErrors.txt"), lines) << window;
  }
}

TEST(ProgramLog, ConsoleOnlyLeavesThePlayersLogAlone) {
  SandboxHome home;
  RunChild({HelperPath("core_probe"), "log", "player"}, home.Options());
  ChildResult tool = RunChild({HelperPath("core_probe"), "log-console", "tool"}, home.Options());
  EXPECT_EQ(tool.out, "tool\n");
  EXPECT_EQ(ReadFile(home.UserData() + "logErrors.txt"), "player\n");
}

namespace fs = std::filesystem;

const char* const kOutsideBytes = "not the log's to touch\n";

// What can stand where a log file belongs when a run starts: the log's path
// and a file outside the user-data folder.
void PlaceFolder(const std::string& log, const std::string&) { fs::create_directory(log); }
#ifndef _WIN32
void PlaceLink(const std::string& log, const std::string& outside) {
  WriteFile(outside, kOutsideBytes);
  fs::create_symlink(outside, log);
}
void PlaceLinkToNothing(const std::string& log, const std::string& outside) { fs::create_symlink(outside, log); }
void PlaceSecondName(const std::string& log, const std::string& outside) {
  WriteFile(outside, kOutsideBytes);
  fs::create_hard_link(outside, log);
}
void PlacePipe(const std::string& log, const std::string&) { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); }
#endif

struct Obstacle {
  const char* what;
  void (*place)(const std::string& log, const std::string& outside);
  fs::file_type staysAs;   // what must still stand at the log's path afterwards
  bool outsideExists;      // whether the outside file exists (and must keep its bytes)
};

struct LogFileRun {
  const char* file;
  std::vector<std::string> action;
  int status;
  std::string out;         // all of standard output
  std::string errHas;      // a piece of standard error
};

// Both log files are opened without following a link, and written only when
// they are a regular file with no other name: whatever else stands there is
// left as it was, the run neither hangs nor fails because of it, and what it
// had to say still reaches the console, as without a user-data folder.
TEST(LogFiles, AreNeverWrittenThroughALinkNorIntoAnythingButAFile) {
  const Obstacle obstacles[] = {
      {"a folder", PlaceFolder, fs::file_type::directory, false},
#ifndef _WIN32
      {"a symbolic link to a file outside", PlaceLink, fs::file_type::symlink, true},
      {"a symbolic link to a missing file", PlaceLinkToNothing, fs::file_type::symlink, false},
      {"a second name of a file outside", PlaceSecondName, fs::file_type::regular, true},
      {"a named pipe", PlacePipe, fs::file_type::fifo, false},
#endif
  };
  const LogFileRun runs[] = {
      {"logErrors.txt", {"log", "one"}, 0, "one\n", ""},
      {"logAsserts.txt", {"assert"}, 3, "", "Veldra Engine Error: The Veldra Engine has failed internally"},
  };
  for (const LogFileRun& r : runs) {
    for (const Obstacle& o : obstacles) {
      SCOPED_TRACE(std::string(r.file) + " is " + o.what);
      SandboxHome home;
      const std::string log = home.UserData() + r.file, outside = home.Home() + "/outside";
      fs::create_directories(home.UserData());
      o.place(log, outside);
      std::vector<std::string> argv = {HelperPath("core_probe"), "within", "20"};
      argv.insert(argv.end(), r.action.begin(), r.action.end());
      const ChildResult run = RunChild(argv, home.Options());
      EXPECT_EQ(run.status, r.status) << run.err;
      EXPECT_EQ(run.out, r.out);
      EXPECT_NE(run.err.find(r.errHas), std::string::npos) << run.err;
      EXPECT_EQ(fs::symlink_status(log).type(), o.staysAs);
      if (o.outsideExists)
        EXPECT_EQ(ReadFile(outside), kOutsideBytes);
      else
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
    }
  }
}

} // namespace
