// LocationFile where POSIX behaviour is checked: a write cut short by a file
// size limit, replacement under a reader that holds the old file open,
// permission bits and symbolic links. (Windows has its own replacement tests
// in ReplaceFileWin32Test.cpp.)

#include <Vex/Location.h>
#include <Vex/ProgramLog.h>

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

TEST(LocationFile, AFileThatCannotBeReadToItsEndWarnsAndGivesNothing) {
  // A file larger than a byte array can hold opens but cannot be read whole
  // (sparse: it takes no room on the disk).
  TempDir dir;
  WriteFile(dir / "huge.bin", "");
  fs::resize_file(dir / "huge.bin", (1ull << 32) + 1);
  std::vector<std::string> paths = {dir / "huge.bin"};
  // A kernel attribute file tells a size that its contents do not fill.
  const std::string attribute = "/sys/devices/system/cpu/online";
  std::error_code error;
  if (fs::is_regular_file(attribute, error) && fs::file_size(attribute, error) > ReadFile(attribute).size())
    paths.push_back(attribute);
  for (const std::string& path : paths) {
    LocationFile location(path);
    EXPECT_TRUE(location.Exists()) << path;
    AutoPtr<Array<uchar>> bytes(location.Read());
    EXPECT_EQ(bytes.Get(), nullptr) << path;
    const uint entries = ProgramLog::GetEntries();
    ASSERT_GT(entries, 0u);
    EXPECT_EQ(ProgramLog::GetEntry(static_cast<int>(entries) - 1), "[Warning] Failed to read file <" + path + ">");
  }
}

TEST(LocationFile, AFileWithoutReadRightsDoesNotExistForReading) {
  // Write rights alone; the probe reads as an account that has no others.
  TempDir dir;
  WriteFile(dir / "secret.bin", "hidden");
  fs::permissions(dir / "secret.bin", fs::perms::owner_write);
  ChildResult run = RunChild({HelperPath("file_probe"), "read-unprivileged", dir / "secret.bin"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "exists 0\n[Warning] Failed to open file <" + (dir / "secret.bin") + "> for reading\ntext <>\n");
}

TEST(LocationFile, AWriteFindsNoTemporaryNameAfterAHundredTakenOnes) {
  // A replacement tries the process's first hundred temporary names beside
  // the file, in order; with every one of them taken it fails as if it could
  // not open the file, and leaves the folder as it was.
  struct Case {
    bool relative;  // the file named from the working folder, "g/game.bin"
    int taken;
  };
  for (const Case c : {Case{false, 99}, Case{true, 100}}) {
    SCOPED_TRACE(c.taken);
    TempDir dir;
    fs::create_directory(dir / "g");
    WriteFile(dir / "g/game.bin", "old");
    ChildOptions options;
    options.workingDir = dir.Path();
    const std::string folder = c.relative ? "g" : dir / "g";
    ChildResult run =
        RunChild({HelperPath("file_probe"), "write-crowded", folder, "game.bin", std::to_string(c.taken)}, options);
    EXPECT_EQ(run.status, 0) << run.err;
    if (c.taken < 100) {
      EXPECT_EQ(run.out, "written 1\n");
      EXPECT_EQ(ReadFile(dir / "g/game.bin"), std::string(3, '\0'));
    } else {
      EXPECT_EQ(run.out, "[Warning] Failed to open file <" + folder + "/game.bin> for writing\nwritten 0\n");
      EXPECT_EQ(ReadFile(dir / "g/game.bin"), "old");
    }
    EXPECT_EQ(FolderNames(dir / "g").size(), static_cast<std::size_t>(c.taken) + 1);
  }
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

TEST(LocationFile, ReadsAndWritesLeaveNoDescriptorOpen) {
  // Every descriptor a file operation opens is closed again, also when the
  // file is replaced or through a link.
  TempDir dir;
  WriteFile(dir / "game.bin", "old");
  fs::create_symlink(dir / "game.bin", dir / "link");
  const std::size_t before = FolderNames("/proc/self/fd").size();
  for (const std::string& path : {dir / "game.bin", dir / "link", dir / "new.bin"}) {
    LocationFile location(path);
    EXPECT_TRUE(location.Write(ToBytes("new bytes"))) << path;
    EXPECT_TRUE(location.Exists()) << path;
    AutoPtr<Array<uchar>> bytes(location.Read());
    EXPECT_EQ(ToText(bytes.Get()), "new bytes") << path;
  }
  EXPECT_EQ(FolderNames("/proc/self/fd").size(), before);
}

TEST(LocationFile, WriteKeepsPermissionBitsAndFollowsLinks) {
  TempDir dir;
  WriteFile(dir / "launcher", "#!/bin/sh\n");
  const fs::perms mode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(dir / "launcher", mode);
  fs::create_directory(dir / "links");
  fs::create_symlink("../launcher", dir / "links/run");
  // A link by absolute path, and one to the first link.
  fs::create_symlink(dir / "launcher", dir / "links/absolute");
  fs::create_symlink("run", dir / "links/chain");

  for (const char* link : {"run", "absolute", "chain"}) {
    const std::string text = std::string("#!/bin/sh\necho ") + link + "\n";
    EXPECT_TRUE(LocationFile(dir / (std::string("links/") + link)).Write(ToBytes(text))) << link;
    EXPECT_TRUE(fs::is_symlink(dir / (std::string("links/") + link))) << link;
    EXPECT_EQ(ReadFile(dir / "launcher"), text);
    EXPECT_EQ(fs::status(dir / "launcher").permissions() & fs::perms::mask, mode);
  }
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"launcher", "links"}));
  EXPECT_EQ(FolderNames(dir / "links"), (std::vector<std::string>{"absolute", "chain", "run"}));
}

} // namespace
