// Interrupted updates: `vex-patch apply` and the updater killed (SIGKILL, or
// TerminateProcess on Windows) at random moments, as a power failure or a
// killed process would stop them.
// After every kill each target file holds exactly its old or its new bytes,
// and a later run finishes the update.

#include "Sandbox.h"

#include "support/ChildProcess.h"
#include "support/KillableChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace VexTest;
namespace fs = std::filesystem;

namespace {

#if defined(VEX_PROGRAM_VEX_PATCH)
const char* const kPatchTool = VEX_PROGRAM_VEX_PATCH;
#else
const char* const kPatchTool = "";
#endif

// Kills per test. Under Wine every start of a Windows program is slow, so a
// Windows build kills fewer times.
#if defined(_WIN32)
const int kKills = 12;
#else
const int kKills = 40;
#endif

#define VEX_RESUME_REQUIRE()                                    \
  do {                                                          \
    if (!*kPatchTool) GTEST_SKIP() << "vex-patch is not built"; \
  } while (0)

// A release of a few megabytes per file: bytes that depend on a seed.
std::string Noise(std::mt19937& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; i += 4) {
    const unsigned value = static_cast<unsigned>(random());
    for (std::size_t b = 0; b < 4 && i + b < size; ++b) bytes[i + b] = static_cast<char>(value >> (8 * b));
  }
  return bytes;
}

// The new version: scattered rewrites, and (when grow) a tail added.
std::string Edited(const std::string& old, std::mt19937& random, bool grow) {
  std::string edited = old;
  for (int i = 0; i < 40; ++i) {
    const std::size_t at = random() % (edited.size() - 4096);
    const std::string fresh = Noise(random, 1 + random() % 2048);
    edited.replace(at, fresh.size(), fresh);
  }
  if (grow) edited += Noise(random, 100000);
  return edited;
}

struct Release {
  std::vector<std::string> names;
  std::map<std::string, std::string> oldBytes, newBytes;
};

Release LargeRelease() {
  std::mt19937 random(20261221);
  Release release;
  const std::pair<const char*, std::size_t> files[] = {
      {"Veldra.exe", 3u << 20}, {"VeldraGame.exe", 8u << 20}, {"VeldraCore.dll", 5u << 20}, {"resources.bin", 12u << 20}};
  bool grow = false;
  for (const auto& file : files) {
    release.names.push_back(file.first);
    release.oldBytes[file.first] = Noise(random, file.second);
    release.newBytes[file.first] = Edited(release.oldBytes[file.first], random, grow);
    grow = !grow;
  }
  return release;
}

void WriteRelease(const Release& release, const std::map<std::string, std::string>& bytes, const std::string& dir) {
  fs::create_directories(dir);
  for (const std::string& name : release.names) WriteFile(dir + "/" + name, bytes.at(name));
}

// "old", "new" or "neither" for each file of the folder.
std::map<std::string, std::string> States(const Release& release, const std::string& dir) {
  std::map<std::string, std::string> states;
  for (const std::string& name : release.names) {
    const std::string bytes = ReadFile(dir + "/" + name);
    states[name] = bytes == release.newBytes.at(name) ? "new" : bytes == release.oldBytes.at(name) ? "old" : "neither";
  }
  return states;
}

bool AllAre(const std::map<std::string, std::string>& states, const std::string& state) {
  for (const auto& entry : states)
    if (entry.second != state) return false;
  return true;
}

std::string Describe(const std::map<std::string, std::string>& states) {
  std::string text;
  for (const auto& entry : states) text += entry.first + "=" + entry.second + " ";
  return text;
}

// Runs the program, kills it after the delay unless it ended first; true
// when it was killed.
bool RunAndKill(const std::vector<std::string>& argv, const ChildOptions& options, std::chrono::microseconds delay) {
  KillableChild child(argv, options);
  EXPECT_TRUE(child.Started());
  std::this_thread::sleep_for(delay);
  child.Kill();
  const ChildResult result = child.Wait();
  return result.signal != 0;
}

bool NoneIsNeither(const std::map<std::string, std::string>& states) {
  for (const auto& entry : states)
    if (entry.second == "neither") return false;
  return true;
}

struct KillLoop {
  std::vector<std::string> argv;
  ChildOptions options;
  std::function<void()> reset;                      // back to the old release
  std::function<std::map<std::string, std::string>()> states;
  std::function<void(const std::string& when)> alsoCheck;  // after every kill
  std::vector<std::string> watched;                 // the files the run replaces
  int kills = kKills;
};

// Runs the program and kills it as soon as one of the watched files has been
// replaced (its write time is no longer the one it had at the start), or
// after `limit`.
bool RunAndKillOnTheFirstChange(const KillLoop& loop, std::chrono::microseconds limit) {
  std::vector<fs::file_time_type> before;
  for (const std::string& path : loop.watched) {
    std::error_code error;
    before.push_back(fs::last_write_time(path, error));
  }
  KillableChild child(loop.argv, loop.options);
  EXPECT_TRUE(child.Started());
  const auto end = std::chrono::steady_clock::now() + limit;
  for (bool changed = false; !changed && std::chrono::steady_clock::now() < end;) {
    for (std::size_t i = 0; i < loop.watched.size() && !changed; ++i) {
      std::error_code error;
      const fs::file_time_type now = fs::last_write_time(loop.watched[i], error);
      changed = error || now != before[i];
    }
    if (!changed) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  child.Kill();
  return child.Wait().signal != 0;
}

// Runs the program and kills it at random moments within the time one whole
// run takes, checks every file after each kill, and goes back to the old
// release whenever a run got through. Keeps killing (up to six times as
// long) until some kills have left the folder half updated; under Wine a
// run's start varies so much that random moments can all miss the time the
// files change, so every other one of those extra kills comes as soon as a
// first file has been replaced.
void KillAtRandomMoments(const KillLoop& loop) {
  loop.reset();
  const auto start = std::chrono::steady_clock::now();
  const ChildResult whole = RunChild(loop.argv, loop.options);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_EQ(whole.status, 0) << whole.out << whole.err;
  ASSERT_TRUE(AllAre(loop.states(), "new"));

  std::mt19937 random(1221);
  // After the first kills, the moments are drawn between the latest one that
  // left every file old and the earliest one that left every file new, so
  // that on a loaded machine, where a run's start takes longer, later kills
  // still find the time when the files change.
  long long early = 0, late = took.count() * 6 / 5;
  loop.reset();
  int killed = 0, partial = 0;
  for (int i = 0; i < 6 * loop.kills && (i < loop.kills || partial < 3); ++i) {
    // The two bounds come from single runs, whose starts vary: they can
    // cross, or close in on a moment the files change around. The moments are
    // then drawn from a band of a twentieth of a run around them.
    long long low = std::min(early, late), high = std::max(early, late);
    const long long band = took.count() / 20;
    if (high - low < band) {
      const long long middle = (low + high) / 2;
      low = std::max(0LL, middle - band / 2);
      high = middle + band / 2;
    }
    const long long at = std::uniform_int_distribution<long long>(
        i < loop.kills ? 0 : low, i < loop.kills ? took.count() * 6 / 5 : high)(random);
    const bool onTheFirstChange = i >= loop.kills && partial == 0 && i % 2 == 1 && !loop.watched.empty();
    if (onTheFirstChange ? RunAndKillOnTheFirstChange(loop, took * 3)
                         : RunAndKill(loop.argv, loop.options, std::chrono::microseconds(at)))
      ++killed;
    const std::map<std::string, std::string> states = loop.states();
    const std::string when = "after kill " + std::to_string(i) + ": " + Describe(states);
    ASSERT_TRUE(NoneIsNeither(states)) << when;
    if (loop.alsoCheck) loop.alsoCheck(when);
    if (!AllAre(states, "old") && !AllAre(states, "new")) ++partial;
    if (AllAre(states, "old")) early = std::max(early, at);
    if (AllAre(states, "new")) {
      late = std::min(late, at);
      loop.reset();
    }
  }
  EXPECT_GT(killed, 0);
  EXPECT_GT(partial, 0) << "no kill left a half-updated folder (a whole run takes " << took.count() << " us)";
}

TEST(Resume, VexPatchApplyKilledAtAnyMomentLeavesOldOrNewFilesAndFinishesLater) {
  VEX_RESUME_REQUIRE();
  TempDir root;
  const Release release = LargeRelease();
  WriteRelease(release, release.oldBytes, root / "1.0");
  WriteRelease(release, release.newBytes, root / "1.1");
  std::vector<std::string> make = {kPatchTool, "make", root / "1.0", root / "1.1"};
  make.insert(make.end(), release.names.begin(), release.names.end());
  make.insert(make.end(), {"-o", root / "release.patch"});
  const ChildResult made = RunChild(make);
  ASSERT_EQ(made.status, 0) << made.err;

  const std::string dir = root / "installed";
  KillLoop loop;
  loop.argv = {kPatchTool, "apply", root / "release.patch", dir};
  loop.reset = [&] { WriteRelease(release, release.oldBytes, dir); };
  loop.states = [&] { return States(release, dir); };
  for (const std::string& name : release.names) loop.watched.push_back(dir + "/" + name);
  KillAtRandomMoments(loop);

  // Whatever the last kill left, one run finishes the update: no killed run
  // left a lock that stops it, and it removes the temporary files that the
  // killed runs left beside the files.
  const ChildResult final = RunChild(loop.argv);
  EXPECT_EQ(final.status, 0) << final.out << final.err;
  EXPECT_TRUE(AllAre(States(release, dir), "new")) << Describe(States(release, dir));
  std::vector<std::string> names = release.names;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(FolderNames(dir), names);
}

TEST(Resume, TheUpdaterKilledAtAnyMomentLeavesOldOrNewFilesAndARunFinishesTheUpdate) {
  VEX_RESUME_REQUIRE();
  VEX_E2E_REQUIRE();
  Sandbox sandbox;
  Release release;
  release.names = SampleFiles();
  for (const std::string& name : release.names) {
    release.oldBytes[name] = sandbox.ReleaseFile("1.0", name);
    release.newBytes[name] = sandbox.ReleaseFile("1.1", name);
  }
  KillLoop loop;
  loop.argv = {UpdaterPath()};
  loop.options = sandbox.Options();
  loop.reset = [&] {
    sandbox.InstallRelease("1.0");
    sandbox.SetValue("Version", std::string("1.0.0"));
    sandbox.SetValue("Path", sandbox.Install());
  };
  loop.states = [&] { return States(release, sandbox.Install()); };
  for (const std::string& name : release.names) loop.watched.push_back(sandbox.Install() + "/" + name);
  // The new version is recorded only once every file is new.
  loop.alsoCheck = [&](const std::string& when) {
    if (sandbox.Value("Version") == std::string("1.1.0")) {
      EXPECT_TRUE(AllAre(loop.states(), "new")) << when;
    }
  };
  KillAtRandomMoments(loop);

  if (sandbox.Value("Version") == std::string("1.1.0")) {
    // The last kill came after the end of a whole run.
    EXPECT_TRUE(AllAre(loop.states(), "new"));
    return;
  }
  const ChildResult final = sandbox.Run(UpdaterPath());
  EXPECT_EQ(final.status, 0) << final.out << final.err;
  EXPECT_EQ(final.err, "Success: Patch Successful\n");
  EXPECT_TRUE(AllAre(loop.states(), "new")) << Describe(loop.states());
  EXPECT_EQ(sandbox.Value("Version"), std::string("1.1.0"));
  std::vector<std::string> names = release.names;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(FolderNames(sandbox.Install()), names);
}

} // namespace
