// ConfinedFolder on every platform: which paths it takes, reading and
// replacing files below the folder, creating folders, and removing what a
// killed replacement left. (Links, pipes and the lock on POSIX systems are
// in ConfinedFolderPosixTest.cpp.)

#include <Vex/AutoPtr.h>
#include <Vex/ConfinedFolder.h>

#include "support/Bytes.h"
#include "support/ConfinedFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;
namespace fs = std::filesystem;

namespace {

TEST(ConfinedFolder, TakesOnlyPlainRelativePaths) {
  const struct {
    std::string path;
    bool plain;
  } cases[] = {
      {"game.exe", true},           {"data/game.pak", true},   {"./game.exe", true},
      {"a/./b", true},              {"..", false},             {"../game.exe", false},
      {"data/../../game.exe", false}, {"a/..", false},          {"/etc/passwd", false},
      {"", false},                  {"data/", false},          {std::string("a\0b", 3), false},
      {"..game", true},             {"game..", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ConfinedFolder::IsPlainRelativePath(c.path), c.plain) << c.path;
}

TEST(ConfinedFolder, OpensOnlyFolders) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  std::string error;
  EXPECT_FALSE(AutoPtr<ConfinedFolder>(ConfinedFolder::Open(dir / "missing", error)));
  EXPECT_EQ(error, "no such folder");
  error.clear();
  EXPECT_FALSE(AutoPtr<ConfinedFolder>(ConfinedFolder::Open(dir / "file", error)));
  EXPECT_EQ(error, "not a folder");
  EXPECT_EQ(OpenFolder(dir.Path())->GetPath(), dir.Path());
}

TEST(ConfinedFolder, ReadsAndReplacesFilesBelowIt) {
  TempDir dir;
  fs::create_directories(dir / "data");
  WriteFile(dir / "data/game.pak", "old bytes");
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir.Path());

  uint64 size = 0;
  EXPECT_EQ(folder->Inspect("data/game.pak", size), ConfinedFolder::kOk);
  EXPECT_EQ(size, 9u);
  Array<uchar> bytes;
  errno = EINTR;  // left over from an earlier call: no part of this read
  EXPECT_EQ(folder->Read("data/game.pak", bytes, 9), ConfinedFolder::kOk);
  EXPECT_EQ(ToText(&bytes), "old bytes");
  EXPECT_EQ(folder->Read("data/game.pak", bytes, 8), ConfinedFolder::kTooLarge);

  const std::string fresh = "new, longer bytes";
  EXPECT_EQ(folder->Replace("data/game.pak", fresh.data(), fresh.size()), ConfinedFolder::kOk);
  EXPECT_EQ(ReadFile(dir / "data/game.pak"), fresh);
  EXPECT_EQ(folder->Replace("data/new.dat", "abc", 3), ConfinedFolder::kOk);
  EXPECT_EQ(ReadFile(dir / "data/new.dat"), "abc");
  // Nothing else is left in the folder.
  EXPECT_EQ(FolderNames(dir / "data"), (std::vector<std::string>{"game.pak", "new.dat"}));
  // A folder whose name is one letter long.
  fs::create_directories(dir / "d");
  EXPECT_EQ(folder->Replace("d/one.dat", "one", 3), ConfinedFolder::kOk);
  EXPECT_EQ(FolderNames(dir / "d"), std::vector<std::string>{"one.dat"});
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"d", "data"}));
}

TEST(ConfinedFolder, RefusesWhatIsNotAFileBelowIt) {
  TempDir dir;
  fs::create_directories(dir / "inner/folder");
  WriteFile(dir / "outside.txt", "keep");
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir / "inner");
  const struct {
    std::string path;
    ConfinedFolder::Status status;
  } cases[] = {
      // A refusal that looks nothing up gives its own answer, not the error
      // of the case before it: the absolute path first, the empty one after
      // a missing file.
      {dir / "outside.txt", ConfinedFolder::kOutside},
      {"missing.txt", ConfinedFolder::kMissing},
#ifndef _WIN32
      {"", ConfinedFolder::kOutside},  // the folder itself is no file below it
#endif
      {"nowhere/missing.txt", ConfinedFolder::kMissing},
      {"folder", ConfinedFolder::kNotAFile},
      {"../outside.txt", ConfinedFolder::kOutside},
  };
  for (const auto& c : cases) {
    uint64 size = 0;
    Array<uchar> bytes;
    EXPECT_EQ(folder->Inspect(c.path, size), c.status) << c.path;
    EXPECT_EQ(folder->Read(c.path, bytes, 100), c.status) << c.path;
    if (c.status != ConfinedFolder::kMissing) {
      EXPECT_EQ(folder->Replace(c.path, "x", 1), c.status) << c.path;
    }
  }
  EXPECT_EQ(folder->Replace("nowhere/missing.txt", "x", 1), ConfinedFolder::kMissing);
  EXPECT_EQ(ReadFile(dir / "outside.txt"), "keep");
  EXPECT_TRUE(fs::is_directory(dir / "inner/folder"));
  EXPECT_FALSE(fs::exists(dir / "inner/nowhere"));
}

TEST(ConfinedFolder, CreatesTheMissingFoldersOfAPath) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir.Path());
  EXPECT_EQ(folder->CreateParentFolders("a/b/c.txt"), ConfinedFolder::kOk);
  EXPECT_TRUE(fs::is_directory(dir / "a/b"));
  EXPECT_FALSE(fs::exists(dir / "a/b/c.txt"));
  EXPECT_EQ(folder->CreateParentFolders("a/b/c.txt"), ConfinedFolder::kOk);  // again: nothing to do
  // "." and empty components name no folder.
  EXPECT_EQ(folder->CreateParentFolders("./d//e/./f.txt"), ConfinedFolder::kOk);
  EXPECT_TRUE(fs::is_directory(dir / "d/e"));
  EXPECT_FALSE(fs::exists(dir / "d/e/f.txt"));
  EXPECT_EQ(folder->CreateParentFolders("file/d.txt"), ConfinedFolder::kNotAFile);
  EXPECT_EQ(folder->CreateParentFolders("../up/d.txt"), ConfinedFolder::kOutside);
  EXPECT_FALSE(fs::exists(dir / "../up"));
}

TEST(ConfinedFolder, RemovesOnlyTheTemporariesOfTheFile) {
  TempDir dir;
  fs::create_directories(dir / "data");
  const std::vector<std::string> names = {
      "game.pak",                 // the file itself
      ".game.pak.vex-4242-0",     // left by a killed replacement
      ".game.pak.vex-17-305",     // and another
      ".game.pak.vex-17-",        // not of that form
      ".game.pak.vex-x-1",
      ".game.pak.vex-1-2.bak",
      ".other.pak.vex-1-2",       // another file's
      "game.pak.vex-1-2",
  };
  for (const std::string& name : names) WriteFile(dir / ("data/" + name), "x");
  fs::create_directories(dir / "data/.game.pak.vex-5-6");  // a folder of that name stays
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir.Path());
  EXPECT_EQ(folder->RemoveLeftovers("data/game.pak"), 2u);
  EXPECT_EQ(FolderNames(dir / "data"),
            (std::vector<std::string>{".game.pak.vex-1-2.bak", ".game.pak.vex-17-", ".game.pak.vex-5-6",
                                      ".game.pak.vex-x-1", ".other.pak.vex-1-2", "game.pak", "game.pak.vex-1-2"}));
  EXPECT_EQ(folder->RemoveLeftovers("data/game.pak"), 0u);
  EXPECT_EQ(folder->RemoveLeftovers("../data/game.pak"), 0u);
}

TEST(ConfinedFolder, ReplacingLeavesNoTemporaryBehind) {
  TempDir dir;
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir.Path());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(folder->Replace("game.exe", "bytes", 5), ConfinedFolder::kOk);
  EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"game.exe"});
}

} // namespace
