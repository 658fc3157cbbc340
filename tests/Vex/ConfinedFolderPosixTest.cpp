// ConfinedFolder against symbolic links, pipes and a second process: a path
// that leaves the folder through a link is refused like "..", a link that
// stays inside is followed, and the lock is one process's at a time.

#include <Vex/AutoPtr.h>
#include <Vex/ConfinedFolder.h>

#include "support/Bytes.h"
#include "support/ChildProcess.h"
#include "support/ConfinedFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Vex;
using namespace VexTest;
namespace fs = std::filesystem;

namespace {

// Links of every kind planted in the installation.
class Links : public GameBesideOther {
protected:
  // The base class goes first, because a link can only be created in a folder that exists. A
  // relative target is resolved from the folder holding the link, not from the working directory:
  // "../other/secret" inside game means dir/other/secret.
  void SetUp() override {
    GameBesideOther::SetUp();
    fs::create_symlink("data/real.pak", dir / "game/inside-link");
    fs::create_symlink("data", dir / "game/inside-folder");
    fs::create_symlink("../other/secret", dir / "game/relative-out");
    fs::create_symlink(dir / "other/secret", dir / "game/absolute-out");
    fs::create_symlink("../other", dir / "game/folder-out");
    fs::create_symlink("../other/created", dir / "game/dangling-out");
    // Starts with a link that is fine by itself: inside-folder leads to game/data, and the two
    // ".." after it climb to dir, from where other/secret is reached. Judging only the first link
    // would miss this.
    fs::create_symlink("inside-folder/../../other/secret", dir / "game/climbing");
    // The two links name each other, so following them never ends at a file; the system gives up,
    // and that too is expected to count as outside.
    fs::create_symlink("loop-b", dir / "game/loop-a");
    fs::create_symlink("loop-a", dir / "game/loop-b");
  }
};

TEST_F(Links, ALinkOutOfTheFolderIsRefusedForEveryOperation) {
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir / "game");
  // The cases cover a link as the last component and one in the middle of the path, with
  // folder-out/new asking for a name that would have to be created on the far side.
  for (const char* path :
       {"relative-out", "absolute-out", "folder-out/secret", "folder-out/new", "dangling-out", "climbing", "loop-a"})
    ExpectRefusedAsOutside(*folder, path);
  ExpectOtherUntouched();
  // The links themselves are still there, unchanged.
  EXPECT_EQ(fs::read_symlink(dir / "game/relative-out"), "../other/secret");
}

TEST_F(Links, ALinkThatStaysInsideIsFollowed) {
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir / "game");
  Array<uchar> bytes;
  EXPECT_EQ(folder->Read("inside-link", bytes, 100), ConfinedFolder::kOk);
  EXPECT_EQ(ToText(&bytes), "inside bytes");
  EXPECT_EQ(folder->Read("inside-folder/real.pak", bytes, 100), ConfinedFolder::kOk);
  // Replacing through the link replaces its target and keeps the link.
  EXPECT_EQ(folder->Replace("inside-link", "new bytes", 9), ConfinedFolder::kOk);
  EXPECT_EQ(ReadFile(dir / "game/data/real.pak"), "new bytes");
  EXPECT_TRUE(fs::is_symlink(dir / "game/inside-link"));
  EXPECT_EQ(folder->Replace("inside-folder/added.pak", "added", 5), ConfinedFolder::kOk);
  EXPECT_EQ(ReadFile(dir / "game/data/added.pak"), "added");
  // Only the components before the last become folders, so this makes deeper in the link's target
  // and no x.
  EXPECT_EQ(folder->CreateParentFolders("inside-folder/deeper/x"), ConfinedFolder::kOk);
  EXPECT_TRUE(fs::is_directory(dir / "game/data/deeper"));
  ExpectOtherUntouched();
}

TEST_F(Links, AChainOfLinksInsideIsFollowedUpToTheSystemsLimit) {
  // chain-N -> chain-(N-1) -> ... -> chain-1 -> data/real.pak: N links.
  fs::create_symlink("data/real.pak", dir / "game/chain-1");
  // Linux gives up after 40 links in one lookup. Chains of 39 and 41 lie on either side of that
  // limit, so the test does not depend on how exactly 40 is treated.
  for (int n = 2; n <= 41; ++n)
    fs::create_symlink("chain-" + std::to_string(n - 1), dir / ("game/chain-" + std::to_string(n)));
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir / "game");
  Array<uchar> bytes;
  EXPECT_EQ(folder->Read("chain-39", bytes, 100), ConfinedFolder::kOk);
  EXPECT_EQ(folder->Replace("chain-39", "new bytes", 9), ConfinedFolder::kOk);
  EXPECT_EQ(ReadFile(dir / "game/data/real.pak"), "new bytes");
  EXPECT_EQ(folder->Read("chain-41", bytes, 100), ConfinedFolder::kOutside);
  // The refusal must come before anything is written; the file still holds the bytes put there
  // through chain-39.
  EXPECT_EQ(folder->Replace("chain-41", "too far", 7), ConfinedFolder::kOutside);
  EXPECT_EQ(ReadFile(dir / "game/data/real.pak"), "new bytes");
}

TEST_F(Links, ALinkSwappedWhileFilesAreReplacedNeverLetsAWriteOut) {
  // Another process keeps turning the link between a file inside and one
  // outside while files are replaced through it.
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir / "game");
  // Shared by both threads, hence atomic: the swapper polls it while the main thread sets it.
  std::atomic<bool> done(false);
  std::thread swapper([&] {
    // The swapper is a thread of this process. It builds each link under a second name and renames
    // it over the first, since a rename replaces the old entry in one step; after the first
    // success, "swapped" is not missing between two turns.
    const std::string link = dir / "game/swapped", next = dir / "game/swapped.next";
    for (unsigned i = 0; !done; ++i) {
      // Clears a link left by a failed rename, as create_symlink throws when the name is taken.
      fs::remove(next);
      // Even turns point inside and odd ones outside, beginning with inside.
      fs::create_symlink(i % 2 ? std::string("../other/secret") : std::string("data/real.pak"), next);
      std::error_code error;
      // Takes an error code because a rename may fail while the other thread works on the same
      // name, and an exception leaving the thread would end the whole test program.
      fs::rename(next, link, error);
    }
  });
  // How often each outcome occurs depends on timing, so neither count is checked alone; the sum
  // only shows that some replacements got a definite answer. What matters is that the other folder
  // is untouched.
  int inside = 0, refused = 0;
  for (int i = 0; i < 2000; ++i) {
    const ConfinedFolder::Status status = folder->Replace("swapped", "written", 7);
    inside += status == ConfinedFolder::kOk;
    refused += status == ConfinedFolder::kOutside;
  }
  done = true;
  // Joined before the check so that no swap is still running, and before done, which the thread
  // uses by reference, goes out of scope.
  swapper.join();
  ExpectOtherUntouched();
  EXPECT_GT(inside + refused, 0);
}

// On a kernel without openat2 the path is walked one folder at a time and
// no link is followed, not even one that stays inside: each one is refused
// as leading outside, whatever the operation, and the rest works as usual.
TEST_F(Links, WithoutOpenat2EveryLinkIsRefusedAsLeadingOutside) {
  // A planted leftover, which the step "leftovers:data/real.pak" must count as 1.
  WriteFile(dir / "game/data/.real.pak.vex-1-2", "left");
  // Each pair is a command for the probe and the answer it must print. One child runs them in
  // order, so order matters: data/new.pak is replaced before it is read, and the step that uses up
  // the descriptors comes after everything that needs them.
  const std::pair<const char*, const char*> steps[] = {
      {"read:data/real.pak", "ok <inside bytes>"},
      {"read:./data/./real.pak", "ok <inside bytes>"},
      {"inspect:data/real.pak", "ok"},
      {"read:data", "not-a-file"},
      {"read:nowhere/missing", "missing"},
      {"read:data/real.pak/x", "missing"},
      {"read:../other/secret", "outside"},
      {"read:inside-link", "outside"},
      {"read:inside-folder/real.pak", "outside"},
      {"inspect:inside-folder", "outside"},
      {"inspect:relative-out", "outside"},
      {"read:absolute-out", "outside"},
      {"inspect:folder-out/secret", "outside"},
      {"read:climbing", "outside"},
      {"read:loop-a", "outside"},
      {"replace:inside-link", "outside"},
      {"replace:folder-out/new", "outside"},
      {"replace:dangling-out", "outside"},
      {"replace:data/new.pak", "ok"},
      {"read:data/new.pak", "ok <written>"},
      {"mkdirs:a/b/c", "ok"},
      {"mkdirs:inside-folder/x/y", "outside"},
      {"mkdirs:folder-out/x", "outside"},
      {"leftovers:inside-folder/real.pak", "0"},
      {"leftovers:data/real.pak", "1"},
      {"descriptors:", "0"},
      // Out of descriptors, the walk fails; it does not take another one.
      {"no-more-descriptors:", "set"},
      {"read:data/real.pak", "failed"},
  };
  std::vector<std::string> argv = {HelperPath("file_probe"), "confined-walking", dir / "game"};
  std::string expected;
  for (const auto& step : steps) {
    argv.push_back(step.first);
    std::string line = step.first;
    // Only the first colon becomes a space, so every step must contain one. "read:data" yields the
    // line "read data not-a-file", and "descriptors:" yields two spaces before its 0, one from the
    // colon and one from the joining.
    line[line.find(':')] = ' ';
    expected += line + " " + step.second + "\n";
  }
  const ChildResult run = RunChild(argv);
  // Exit status 77 means the probe could not install the filter that hides openat2; without it the
  // links would be followed and the expected answers would not apply.
  if (run.status == 77) GTEST_SKIP() << "no system-call filter can be installed here";
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected);
  ExpectOtherUntouched();
  EXPECT_EQ(ReadFile(dir / "game/data/real.pak"), "inside bytes");
  EXPECT_TRUE(fs::is_symlink(dir / "game/inside-link"));
  EXPECT_TRUE(fs::is_directory(dir / "game/a/b"));
  // Following inside-folder in "mkdirs:inside-folder/x/y" would have created this folder.
  EXPECT_FALSE(fs::exists(dir / "game/data/x"));
}

TEST_F(Links, OperationsLeaveNoDescriptorOpen) {
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir / "game");
  // Counted once the folder is open, so its own descriptors are in both counts, as is the one that
  // listing /proc/self/fd needs.
  const std::size_t before = FolderNames("/proc/self/fd").size();
  uint64 size = 0;
  Array<uchar> bytes;
  // A plain file, a link inside, a link out and a missing file take the calls through success and
  // several early returns. Statuses are ignored since only the descriptor count matters here; a
  // leak on a failing path would show as well.
  for (const char* path : {"data/real.pak", "inside-link", "relative-out", "data/missing"}) {
    folder->Inspect(path, size);
    folder->Read(path, bytes, 100);
    folder->Replace(path, "new bytes", 9);
    // With /x appended, the path treats a file as a folder, which makes the call fail partway.
    folder->CreateParentFolders(std::string(path) + "/x");
    folder->RemoveLeftovers(path);
  }
  EXPECT_EQ(ReadFile(dir / "game/data/real.pak"), "new bytes");
  EXPECT_EQ(FolderNames("/proc/self/fd").size(), before);
}

TEST_F(Links, ALinkNamedLikeATemporaryIsNoLeftover) {
  WriteFile(dir / "game/data/.real.pak.vex-1-2", "left");
  fs::create_symlink("real.pak", dir / "game/data/.real.pak.vex-1-3");
  // Both names have the form of a temporary, but only the regular file is counted and removed.
  EXPECT_EQ(OpenFolder(dir / "game")->RemoveLeftovers("data/real.pak"), 1u);
  EXPECT_EQ(FolderNames(dir / "game/data"), (std::vector<std::string>{".real.pak.vex-1-3", "real.pak"}));
}

TEST(ConfinedFolderPosix, AFileInAFolderWithoutWriteRightsCannotBeCreated) {
  // The probe replaces as an account that may not write the folder.
  TempDir dir;
  // Others may pass through this folder but not list it, so the probe's unprivileged account can
  // reach game.
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directory(dir / "game");
  // Readable and passable for everyone, writable for no one, so creating a file is the step that
  // fails.
  fs::permissions(dir / "game", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  ChildResult run = RunChild({HelperPath("file_probe"), "replace-unprivileged", dir / "game", "new.bin"});
  fs::permissions(dir / "game", fs::perms::owner_all);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "replace cannot-open\n");
  EXPECT_TRUE(FolderNames(dir / "game").empty());
}

TEST(ConfinedFolderPosix, AReplacementFindsNoTemporaryNameAfterAHundredTakenOnes) {
  // The process's first hundred temporary names are tried, in order.
  for (const int taken : {99, 100}) {
    // With 99 names taken the hundredth attempt succeeds; with 100 the replacement gives up and
    // the old file stays.
    SCOPED_TRACE(taken);
    TempDir dir;
    WriteFile(dir / "game.bin", "old");
    ChildResult run =
        RunChild({HelperPath("file_probe"), "write-crowded", dir.Path(), "game.bin", std::to_string(taken), "confined"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, taken < 100 ? "replace ok\n" : "replace cannot-open\n");
    EXPECT_EQ(ReadFile(dir / "game.bin"), taken < 100 ? std::string(3, '\0') : "old");
    // The taken names plus game.bin: neither outcome may leave a further temporary or remove
    // somebody else's.
    EXPECT_EQ(FolderNames(dir.Path()).size(), static_cast<std::size_t>(taken) + 1);
  }
}

// Opening a pipe for reading normally blocks until a writer appears, and none ever does here, so a
// plain open would stall the test instead of failing it.
TEST(ConfinedFolderPosix, APipeWhereAFileWasExpectedDoesNotHang) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir.Path());
  uint64 size = 0;
  Array<uchar> bytes;
  EXPECT_EQ(folder->Inspect("pipe", size), ConfinedFolder::kNotAFile);
  EXPECT_EQ(folder->Read("pipe", bytes, 100), ConfinedFolder::kNotAFile);
  EXPECT_EQ(folder->Replace("pipe", "x", 1), ConfinedFolder::kNotAFile);
}

TEST(ConfinedFolderPosix, AFileShorterThanItsSizeSaysFailsToRead) {
  // A kernel attribute file tells a size that its contents do not fill.
  const std::string folder = "/sys/devices/system/cpu", name = "online";
  std::error_code error;
  // Skips unless the reported size is larger than what can be read, as only then does the read end
  // early.
  if (!fs::is_regular_file(folder + "/" + name, error) ||
      fs::file_size(folder + "/" + name, error) <= ReadFile(folder + "/" + name).size())
    GTEST_SKIP() << "no attribute file to read here";
  Array<uchar> bytes;
  // The limit of 1 MiB keeps the size check out of the way, so the failure comes from the short
  // read.
  EXPECT_EQ(OpenFolder(folder)->Read(name, bytes, 1u << 20), ConfinedFolder::kFailed);
}

TEST(ConfinedFolderPosix, AReplacementThatFailsHalfwayKeepsTheOldBytesAndNoTemporary) {
  // The child may write files of at most 4096 bytes; the new bytes are more.
  TempDir dir;
  // The old file fits the 4096-byte limit, while the 100000 new bytes exceed it, so the write
  // breaks off after it has begun.
  const std::string old(3000, 'o');
  WriteFile(dir / "game.bin", old);
  ChildResult run = RunChild({HelperPath("file_probe"), "replace-limited", dir.Path(), "game.bin", "4096", "100000"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "replace failed\n");
  EXPECT_EQ(ReadFile(dir / "game.bin"), old);
  EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"game.bin"});
}

TEST(ConfinedFolderPosix, ReplacingKeepsPermissionBitsAndRefusesReadOnlyFiles) {
  TempDir dir;
  WriteFile(dir / "launcher", "#!/bin/sh\n");
  WriteFile(dir / "locked", "old");
  ::chmod((dir / "launcher").c_str(), 0751);
  ::chmod((dir / "locked").c_str(), 0444);
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir.Path());
  EXPECT_EQ(folder->Replace("launcher", "#!/bin/sh\necho\n", 15), ConfinedFolder::kOk);
  struct stat info;
  ASSERT_EQ(::stat((dir / "launcher").c_str(), &info), 0);
  // The mask drops the file type and keeps the permission bits. 0751 is an unlikely default, so
  // finding it again shows that it was carried over to the new contents.
  EXPECT_EQ(info.st_mode & 07777, 0751u);
  // On POSIX systems a rename over a file needs write permission on the folder, not on the file,
  // so the refusal has to come from looking at the file's own permissions.
  EXPECT_EQ(folder->Replace("locked", "new", 3), ConfinedFolder::kCannotOpen);
  EXPECT_EQ(ReadFile(dir / "locked"), "old");
}

TEST(ConfinedFolderPosix, TheLockIsOneHoldersAtATimeAndGoesWithIt) {
  TempDir dir;
  AutoPtr<ConfinedFolder> first = OpenFolder(dir.Path());
  // Two objects for one folder in the same process: the second must be refused too, so the lock
  // belongs to the object and not to the process as a whole.
  AutoPtr<ConfinedFolder> second = OpenFolder(dir.Path());
  std::string error;
  EXPECT_EQ(first->TryLock(error), ConfinedFolder::kLocked);
  EXPECT_EQ(second->TryLock(error), ConfinedFolder::kHeld);
  // Another process is refused too; a killed holder leaves no lock behind.
  const pid_t child = ::fork();
  // The child opens the folder afresh and reports through its exit status, 0 only if the lock was
  // held. _exit skips the exit handlers and output buffers copied from the parent.
  if (child == 0) {
    AutoPtr<ConfinedFolder> mine(ConfinedFolder::Open(dir.Path(), error));
    ::_exit(mine && mine->TryLock(error) == ConfinedFolder::kHeld ? 0 : 1);
  }
  // The parent waits while first still holds the lock; releasing it earlier could let the child
  // take it and report 1.
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Destroys the first object, and its lock must go with it.
  first = nullptr;
  EXPECT_EQ(second->TryLock(error), ConfinedFolder::kLocked);
}

} // namespace
