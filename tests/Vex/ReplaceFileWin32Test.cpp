// Whole-file replacement on Windows: the move over the old file, and the
// failures that leave the old file as it was.

#include <Vex/OS.h>
#include <Vex/Platform/Platform.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;
using Vex::Platform::ReplaceFileContents;
using Vex::Platform::ReplaceResult;

namespace {

Platform::ReplaceResult Replace(const std::string& path, const std::string& bytes) {
  // The length is passed explicitly, so empty contents and embedded zero bytes go through
  // unchanged.
  return ReplaceFileContents(path, bytes.data(), bytes.size());
}

// The entries of a folder besides "." and "..".
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : OS::ListDir(folder))
    if (name != "." && name != "..") names.push_back(name);
  return names;
}

// The cases run on one path, each replacing what the last one left. Going from 5000 bytes to 3
// shows that no old tail survives, and the 3 MiB case shows that the last 4 bytes arrive too. The
// folder listing would reveal a leftover temporary beside the target.
TEST(ReplaceFileContents, ReplacesOrCreatesTheWholeFileAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir / "game.exe";
  WriteFile(path, std::string(5000, 'o'));
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"shorter", "new"},
      {"empty", ""},
      {"larger than one write", std::string(3u << 20, 'x') + "tail"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Replace(path, c.bytes), ReplaceResult::Ok) << c.name;
    EXPECT_EQ(ReadFile(path), c.bytes) << c.name;
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"game.exe"}) << c.name;
  }
  EXPECT_EQ(Replace(dir / "created.bin", "fresh"), ReplaceResult::Ok);
  EXPECT_EQ(ReadFile(dir / "created.bin"), "fresh");
}

TEST(ReplaceFileContents, AReadOnlyFileCannotBeOpenedAndStaysAsItWas) {
  TempDir dir;
  const std::string path = dir / "locked.dat";
  WriteFile(path, "old");
  // Asserted, since without the attribute the replacement would be allowed and the test would
  // prove nothing. It is cleared again below because Windows refuses to delete a read-only file.
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Replace(path, "new"), ReplaceResult::CannotOpen);
  ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"locked.dat"});
}

TEST(ReplaceFileContents, AMissingFolderOrAFolderInTheWayCannotBeOpened) {
  TempDir dir;
  OS::CreateDir(dir / "folder");
  // A missing parent folder is not created on the way, which the listing at the end confirms.
  EXPECT_EQ(Replace(dir / "missing/file.dat", "x"), ReplaceResult::CannotOpen);
  EXPECT_EQ(Replace(dir / "folder", "x"), ReplaceResult::CannotOpen);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"folder"});
}

TEST(ReplaceFileContents, AFileHeldOpenByAnotherProgramFailsAndStaysAsItWas) {
  // A running game holds its files open without sharing their deletion.
  TempDir dir;
  const std::string path = dir / "running.exe";
  WriteFile(path, "old");
  // Sharing reads and writes but not deletion lets others open the file while blocking a move over
  // it. The failure therefore comes at the replacing step and is reported as WriteFailed, not as
  // CannotOpen. The handle is closed before the test ends, as it would also block deleting the
  // file.
  const HANDLE held = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Replace(path, "new"), ReplaceResult::WriteFailed);
  ::CloseHandle(held);
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"running.exe"});
}

// Existing is not enough: a folder is refused just like a missing path.
TEST(IsReadableFile, IsTrueForRegularFilesOnly) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  OS::CreateDir(dir / "folder");
  EXPECT_TRUE(Platform::IsReadableFile(dir / "file"));
  EXPECT_FALSE(Platform::IsReadableFile(dir / "folder"));
  EXPECT_FALSE(Platform::IsReadableFile(dir / "missing"));
}

} // namespace
