// LocationFile where POSIX behaviour is checked: a write cut short by a file
// size limit, replacement under a reader that holds the old file open,
// permission bits and symbolic links. (Windows has its own replacement tests
// in ReplaceFileWin32Test.cpp.)

#include <Vex/Location.h>

#include "support/Bytes.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;
namespace fs = std::filesystem;

namespace {

TEST(LocationFile, AWriteThatFailsHalfwayKeepsTheOldBytes) {
  // The child may write files of at most 4096 bytes; the new bytes are more.
  TempDir dir;
  const std::string old(3000, 'o');
  WriteFile(dir / "game.bin", old);
  ChildResult run = RunChild({HelperPath("file_probe"), "write-limited", dir / "game.bin", "4096", "100000"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("written 0"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[Warning] Failed to write file <" + (dir / "game.bin") + ">"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(dir / "game.bin"), old);
  EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"game.bin"});
}

TEST(LocationFile, WriteReplacesTheFileInsteadOfOverwritingIt) {
  // A reader that opened the old file keeps seeing the old bytes whole.
  TempDir dir;
  WriteFile(dir / "game.exe", "old contents");
  std::FILE* reader = std::fopen((dir / "game.exe").c_str(), "rb");
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(LocationFile(dir / "game.exe").Write(ToBytes("new")));
  char buffer[64] = {};
  const std::size_t got = std::fread(buffer, 1, sizeof(buffer), reader);
  std::fclose(reader);
  EXPECT_EQ(std::string(buffer, got), "old contents");
  EXPECT_EQ(ReadFile(dir / "game.exe"), "new");
}

TEST(LocationFile, WriteKeepsPermissionBitsAndFollowsLinks) {
  TempDir dir;
  WriteFile(dir / "launcher", "#!/bin/sh\n");
  const fs::perms mode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(dir / "launcher", mode);
  fs::create_directory(dir / "links");
  fs::create_symlink("../launcher", dir / "links/run");

  EXPECT_TRUE(LocationFile(dir / "links/run").Write(ToBytes("#!/bin/sh\necho 1.1\n")));
  EXPECT_TRUE(fs::is_symlink(dir / "links/run"));
  EXPECT_EQ(ReadFile(dir / "launcher"), "#!/bin/sh\necho 1.1\n");
  EXPECT_EQ(fs::status(dir / "launcher").permissions() & fs::perms::mask, mode);
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"launcher", "links"}));
  EXPECT_EQ(FolderNames(dir / "links"), std::vector<std::string>{"run"});
}

} // namespace
