// ConfinedFolder against symbolic links, pipes and a second process: a path
// that leaves the folder through a link is refused like "..", a link that
// stays inside is followed, and the lock is one process's at a time.

#include <Vex/AutoPtr.h>
#include <Vex/ConfinedFolder.h>

#include "support/Bytes.h"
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
#include <vector>

using namespace Vex;
using namespace VexTest;
namespace fs = std::filesystem;

namespace {

// An installation ("game/") beside a folder of someone else's ("other/"),
// with links of every kind planted in the installation.
class Links : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(dir / "game/data");
    fs::create_directories(dir / "other");
    WriteFile(dir / "game/data/real.pak", "inside bytes");
    WriteFile(dir / "other/secret", "not yours");
    fs::create_symlink("data/real.pak", dir / "game/inside-link");
    fs::create_symlink("data", dir / "game/inside-folder");
    fs::create_symlink("../other/secret", dir / "game/relative-out");
    fs::create_symlink(dir / "other/secret", dir / "game/absolute-out");
    fs::create_symlink("../other", dir / "game/folder-out");
    fs::create_symlink("../other/created", dir / "game/dangling-out");
    fs::create_symlink("inside-folder/../../other/secret", dir / "game/climbing");
    fs::create_symlink("loop-b", dir / "game/loop-a");
    fs::create_symlink("loop-a", dir / "game/loop-b");
  }
  void ExpectOtherUntouched() const {
    EXPECT_EQ(FolderNames(dir / "other"), std::vector<std::string>{"secret"});
    EXPECT_EQ(ReadFile(dir / "other/secret"), "not yours");
  }
  TempDir dir;
};

TEST_F(Links, ALinkOutOfTheFolderIsRefusedForEveryOperation) {
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir / "game");
  for (const char* path :
       {"relative-out", "absolute-out", "folder-out/secret", "folder-out/new", "dangling-out", "climbing", "loop-a"}) {
    uint64 size = 0;
    Array<uchar> bytes;
    EXPECT_EQ(folder->Inspect(path, size), ConfinedFolder::kOutside) << path;
    EXPECT_EQ(folder->Read(path, bytes, 100), ConfinedFolder::kOutside) << path;
    EXPECT_EQ(folder->Replace(path, "written", 7), ConfinedFolder::kOutside) << path;
    EXPECT_EQ(folder->CreateParentFolders(std::string(path) + "/x"), ConfinedFolder::kOutside) << path;
    EXPECT_EQ(folder->RemoveLeftovers(path), 0u) << path;
  }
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
  EXPECT_EQ(folder->CreateParentFolders("inside-folder/deeper/x"), ConfinedFolder::kOk);
  EXPECT_TRUE(fs::is_directory(dir / "game/data/deeper"));
  ExpectOtherUntouched();
}

TEST_F(Links, ALinkSwappedWhileFilesAreReplacedNeverLetsAWriteOut) {
  // Another process keeps turning the link between a file inside and one
  // outside while files are replaced through it.
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir / "game");
  std::atomic<bool> done(false);
  std::thread swapper([&] {
    const std::string link = dir / "game/swapped", next = dir / "game/swapped.next";
    for (unsigned i = 0; !done; ++i) {
      fs::remove(next);
      fs::create_symlink(i % 2 ? std::string("../other/secret") : std::string("data/real.pak"), next);
      std::error_code error;
      fs::rename(next, link, error);
    }
  });
  int inside = 0, refused = 0;
  for (int i = 0; i < 2000; ++i) {
    const ConfinedFolder::Status status = folder->Replace("swapped", "written", 7);
    inside += status == ConfinedFolder::kOk;
    refused += status == ConfinedFolder::kOutside;
  }
  done = true;
  swapper.join();
  ExpectOtherUntouched();
  EXPECT_GT(inside + refused, 0);
}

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
  EXPECT_EQ(info.st_mode & 07777, 0751u);
  EXPECT_EQ(folder->Replace("locked", "new", 3), ConfinedFolder::kCannotOpen);
  EXPECT_EQ(ReadFile(dir / "locked"), "old");
}

TEST(ConfinedFolderPosix, TheLockIsOneHoldersAtATimeAndGoesWithIt) {
  TempDir dir;
  AutoPtr<ConfinedFolder> first = OpenFolder(dir.Path());
  AutoPtr<ConfinedFolder> second = OpenFolder(dir.Path());
  std::string error;
  EXPECT_EQ(first->TryLock(error), ConfinedFolder::kLocked);
  EXPECT_EQ(second->TryLock(error), ConfinedFolder::kHeld);
  // Another process is refused too; a killed holder leaves no lock behind.
  const pid_t child = ::fork();
  if (child == 0) {
    AutoPtr<ConfinedFolder> mine(ConfinedFolder::Open(dir.Path(), error));
    ::_exit(mine && mine->TryLock(error) == ConfinedFolder::kHeld ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  first = nullptr;
  EXPECT_EQ(second->TryLock(error), ConfinedFolder::kLocked);
}

} // namespace
