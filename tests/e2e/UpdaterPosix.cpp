// The updater against an installation that others can change: game files
// that are links to files elsewhere, a link swapped while the updater runs,
// and a huge foreign file in place of a game file. Nothing outside the
// installation is ever written, and a file of the wrong length is never read.

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace VexTest;
namespace fs = std::filesystem;

namespace {

// Sets up the state the updater accepts: the files of release 1.0, the matching version and the
// folder's path. Each test then changes one thing, so a refusal can be put down to that change.
void Prepare(Sandbox& sandbox) {
  sandbox.InstallRelease();
  sandbox.SetValue("Version", std::string("1.0.0"));
  sandbox.SetValue("Path", sandbox.Install());
}

TEST(UpdaterOutput, TheSuccessBoxComesBeforeTheVersionIsRecorded) {
  VEX_E2E_REQUIRE();
  Sandbox sandbox;
  Prepare(sandbox);
  // A registry that cannot be written makes the recording show in the log;
  // standard error (the boxes) joins standard output in one pipe, so the
  // text shows which came first.
  sandbox.DenyWrites();
  // The shell takes the argument after the script as $0, so the updater's path needs no quoting
  // inside the script. Because of exec the updater replaces the shell, and the status is its own.
  const ChildResult run = RunChild({"/bin/sh", "-c", "exec \"$0\" 2>&1", UpdaterPath()}, sandbox.Options());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Updater found correct version\n"
                     "Updater found target directory at <" + sandbox.Install() + ">\n"
                     "Patching to Veldra v1.1 ...\n"
                     "Success: Patch Successful\n"
                     "[Error] Failed to record version 1.1.0 in the registry; run the updater again to record it\n");
  // Standard error was sent into the output pipe, so its own pipe must stay empty.
  EXPECT_EQ(run.err, "");
  for (const std::string& name : SampleFiles())
    EXPECT_TRUE(sandbox.InstalledFile(name) == sandbox.ReleaseFile("1.1", name)) << name;
}

// The updater with a library preloaded that makes a call fail (see
// tests/interpose/).
ChildResult RunFailing(const Sandbox& sandbox, const char* library, const std::string& variable,
                       const std::string& value) {
  // Starting from the sandbox's options keeps the child on the same registry and home as in a
  // plain Run; only the preloaded library and its setting are added.
  ChildOptions options = sandbox.Options();
  PreloadLibrary(options, library);
  options.environment[variable] = value;
  // The preloaded library comes before the AddressSanitizer runtime, which would otherwise refuse
  // to start, and a leak report could change the exit status the tests compare.
  options.environment["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=0";
  return RunChild({UpdaterPath()}, options);
}

TEST(UpdaterFailures, ALockThatCannotBeMadeRefusesAsAHeldOneDoes) {
  VEX_E2E_REQUIRE();
  Sandbox sandbox;
  Prepare(sandbox);
  const ChildResult run = RunFailing(sandbox, VEX_FAIL_FLOCK_LIBRARY, "VEX_FAIL_FLOCK", "1");
  EXPECT_EQ(run.status, 1);
  // The first line carries the system's reason, here the text for ENOLCK; the second is the same
  // refusal that a lock held by another process gives.
  EXPECT_EQ(run.err, "Cannot lock <" + sandbox.Install() +
                         ">: No locks available\n"
                         "Error: Another update of Veldra is running. Wait for it to finish, then run the updater again.\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(sandbox.HasLog());
  EXPECT_EQ(sandbox.Value("Version"), std::string("1.0.0"));
}

TEST(UpdaterFailures, RunningOutOfMemoryOutsideAFileIsABrokenInvariant) {
  VEX_E2E_REQUIRE();
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's own allocator cannot be made to fail this way";
#endif
  // Copying the 4 MiB image is the first allocation of a megabyte or more.
  Sandbox sandbox;
  Prepare(sandbox);
  // The limit of 1048576 bytes is 1 MiB, so the updater's smaller allocations still succeed and it
  // gets as far as the 4 MiB image.
  const ChildResult run = RunFailing(sandbox, VEX_FAIL_ALLOCATIONS_LIBRARY, "VEX_FAIL_ALLOCATIONS_FROM", "1048576");
  EXPECT_EQ(run.status, 3) << run.err;
  // Signal 0 beside status 3 means the updater ended by an orderly exit and was not killed by an
  // abort.
  EXPECT_EQ(run.signal, 0);
  std::vector<std::string> report = Lines(ReadFile(sandbox.UserData() + "logAsserts.txt"));
  // This check has to be fatal: the next line steps back four lines from the end, which a shorter
  // report does not have.
  ASSERT_GE(report.size(), 4u);
  // Only the last four lines count. Of a report with six lines, the first two are dropped here.
  report.erase(report.begin(), report.end() - 4);
  // The report names a source line, so an edit that moves this statement in the updater's main
  // source needs a new number here.
  EXPECT_EQ(report, (std::vector<std::string>{"ASSERTION FAILURE.", " Line : 90", " File : src/updater/main",
                                              " Statement : !\"Out of memory\""}));
  for (const std::string& name : SampleFiles())
    EXPECT_TRUE(sandbox.InstalledFile(name) == sandbox.ReleaseFile("1.0", name)) << name;
  EXPECT_EQ(sandbox.Value("Version"), std::string("1.0.0"));
}

TEST(UpdaterLinks, AGameFileLinkedOutsideIsRefusedAndTheOthersWrittenBack) {
  VEX_E2E_REQUIRE();
  struct Case {
    const char* what;
    bool absolute;
  };
  for (const Case& c : {Case{"absolute link", true}, Case{"relative link", false}}) {
    Sandbox sandbox;
    Prepare(sandbox);
    // Someone else's file, holding exactly the old library's bytes, and the
    // game's library a link to it.
    const std::string victim = sandbox.Root() + "/other/VeldraCore.dll";
    fs::create_directories(sandbox.Root() + "/other");
    fs::copy_file(SampleRelease("1.0") + "/VeldraCore.dll", victim);
    fs::remove(sandbox.Install() + "/VeldraCore.dll");
    // Install() is the folder Veldra directly below Root(), so "../other" seen from there is
    // Root()/other, and both forms of the link lead to the same victim.
    fs::create_symlink(c.absolute ? victim : "../other/VeldraCore.dll", sandbox.Install() + "/VeldraCore.dll");

    const ChildResult run = sandbox.Run(UpdaterPath());
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, kApplyFailed) << c.what;
    // The patch takes the files in the order of SampleFiles(). The two programs come before the
    // library and are restored; resources.bin comes after it, was never reached and so has no
    // line.
    EXPECT_EQ(sandbox.LogLines(), (std::vector<std::string>{
                                      "Updater found correct version",
                                      "Updater found target directory at <" + sandbox.Install() + ">",
                                      "[Error] File <VeldraCore.dll> lies outside the folder being patched",
                                      "[Warning] Patch application failed, attempting to restore",
                                      "[Warning] Successfully restored [File: Veldra.exe]",
                                      "[Warning] Successfully restored [File: VeldraGame.exe]",
                                  }))
        << c.what;
    EXPECT_TRUE(ReadFile(victim) == sandbox.ReleaseFile("1.0", "VeldraCore.dll")) << c.what;
    // The link itself must survive too: a restore that put a regular file in its place would pass
    // the byte checks but change the installation.
    EXPECT_TRUE(fs::is_symlink(sandbox.Install() + "/VeldraCore.dll")) << c.what;
    for (const char* name : {"Veldra.exe", "VeldraGame.exe", "resources.bin"})
      EXPECT_TRUE(sandbox.InstalledFile(name) == sandbox.ReleaseFile("1.0", name)) << c.what << ": " << name;
    EXPECT_EQ(sandbox.Value("Version"), std::string("1.0.0")) << c.what;
  }
}

TEST(UpdaterLinks, AGameFileLinkedInsideTheInstallationIsPatchedAtItsTarget) {
  VEX_E2E_REQUIRE();
  Sandbox sandbox;
  Prepare(sandbox);
  fs::create_directories(sandbox.Install() + "/bin");
  fs::rename(sandbox.Install() + "/VeldraGame.exe", sandbox.Install() + "/bin/VeldraGame.exe");
  // A relative target is resolved from the folder of the link, so this one stays inside the
  // installation.
  fs::create_symlink("bin/VeldraGame.exe", sandbox.Install() + "/VeldraGame.exe");
  const ChildResult run = sandbox.Run(UpdaterPath());
  EXPECT_EQ(run.status, 0) << run.err;
  // Renaming a new file over the link's name would leave a regular file here and the old release
  // in bin, so the link and its target are checked separately.
  EXPECT_TRUE(fs::is_symlink(sandbox.Install() + "/VeldraGame.exe"));
  EXPECT_TRUE(ReadFile(sandbox.Install() + "/bin/VeldraGame.exe") == sandbox.ReleaseFile("1.1", "VeldraGame.exe"));
  EXPECT_EQ(sandbox.Value("Version"), std::string("1.1.0"));
}

TEST(UpdaterLinks, ALinkSwappedWhileTheUpdaterRunsNeverLetsItWriteOutside) {
  VEX_E2E_REQUIRE();
  // The launcher is a link that another process keeps turning between the
  // real launcher inside and someone else's file outside, which holds the
  // old launcher's bytes, so that its content would pass the checks.
  Sandbox sandbox;
  Prepare(sandbox);
  const std::string victim = sandbox.Root() + "/other/Veldra.exe";
  fs::create_directories(sandbox.Root() + "/other");
  fs::copy_file(SampleRelease("1.0") + "/Veldra.exe", victim);
  fs::create_directories(sandbox.Install() + "/real");
  fs::rename(sandbox.Install() + "/Veldra.exe", sandbox.Install() + "/real/Veldra.exe");
  // Shared between the two threads, so it is atomic; a plain bool would be a data race.
  std::atomic<bool> done(false);
  std::thread swapper([&] {
    const std::string link = sandbox.Install() + "/Veldra.exe", next = sandbox.Install() + "/Veldra.exe.next";
    for (unsigned i = 0; !done; ++i) {
      // Errors go into this variable because an exception leaving the thread would end the whole
      // test program.
      std::error_code error;
      fs::remove(next, error);
      // Even turns point inside and odd ones outside: 0 gives real/Veldra.exe, 1 gives
      // ../other/Veldra.exe.
      fs::create_symlink(i % 2 ? std::string("../other/Veldra.exe") : std::string("real/Veldra.exe"), next, error);
      // A rename replaces the old link in one step, so once the first link is in place the updater
      // meets one target or the other and not a missing name.
      fs::rename(next, link, error);
      std::this_thread::yield();
    }
  });
  int patched = 0;
  for (int run = 0; run < 25; ++run) {
    // A run that succeeds leaves the new launcher and version 1.1.0, and the next would stop at
    // the version check, so both are set back. The other files may stay at 1.1, since the updater
    // accepts files that are already new.
    fs::copy_file(SampleRelease("1.0") + "/Veldra.exe", sandbox.Install() + "/real/Veldra.exe",
                  fs::copy_options::overwrite_existing);
    sandbox.SetValue("Version", std::string("1.0.0"));
    // Whether a run succeeds depends on where the link points at that moment, so successes are
    // only counted and printed, not required.
    patched += sandbox.Run(UpdaterPath()).status == 0;
    const bool untouched = ReadFile(victim) == sandbox.ReleaseFile("1.0", "Veldra.exe");
    EXPECT_TRUE(untouched) << "written outside in run " << run;
    // The victim is not restored, so after one outside write the later runs would only repeat the
    // same failure.
    if (!untouched) break;
  }
  done = true;
  // The thread uses the sandbox by reference and must end before it is destroyed. The loop's
  // checks are EXPECTs for this reason too: an early return from an ASSERT would destroy a thread
  // not yet joined, which terminates the program.
  swapper.join();
  // The victim's bytes alone would not show a temporary file left beside it, so the folder must
  // hold this one name.
  std::vector<std::string> others;
  for (const fs::directory_entry& entry : fs::directory_iterator(sandbox.Root() + "/other"))
    others.push_back(entry.path().filename().string());
  EXPECT_EQ(others, std::vector<std::string>{"Veldra.exe"});
  std::printf("%d of 25 runs found the link inside and patched\n", patched);
}

TEST(UpdaterLinks, AHugeFileOfAnotherLengthFailsItsEntryWithoutBeingRead) {
  VEX_E2E_REQUIRE();
  Sandbox sandbox;
  Prepare(sandbox);
  // 3 GB, sparse: no disk space, but reading it would take 3 GB of memory.
  const std::string game = sandbox.Install() + "/VeldraGame.exe";
  fs::remove(game);
  WriteFile(game, "MZ");
  fs::resize_file(game, 3000000000ull);
  const ChildResult run = sandbox.Run(UpdaterPath());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kApplyFailed);
  // The game is the second file, so only the launcher before it is restored. A wrong length is
  // reported as a source not found, the same as in the shortened library's case.
  EXPECT_EQ(sandbox.LogLines(), (std::vector<std::string>{
                                    "Updater found correct version",
                                    "Updater found target directory at <" + sandbox.Install() + ">",
                                    "[Error] Source [File: VeldraGame.exe] not found",
                                    "[Warning] Patch application failed, attempting to restore",
                                    "[Warning] Successfully restored [File: Veldra.exe]",
                                }));
  // The limit is 512 MiB. Holding the whole file would take about 2.9 million KiB, more than five
  // times as much.
  EXPECT_LT(run.peakMemoryKiB, 512 * 1024) << "peak " << run.peakMemoryKiB << " KiB";
  // Only the size is compared, as reading the file here would cost the test itself 3 GB.
  EXPECT_EQ(fs::file_size(game), 3000000000ull);
  EXPECT_TRUE(sandbox.InstalledFile("Veldra.exe") == sandbox.ReleaseFile("1.0", "Veldra.exe"));
}

} // namespace
