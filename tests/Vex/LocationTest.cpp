/*
 * Checks reading, writing, cloning and describing for the three kinds of location: a file on disk,
 * bytes in memory, and a resource that is looked up in an archive first and then among loose
 * files. File failures are checked through the return value and the last line of the program log
 * together. The resource tests build an archive in a temporary folder and then run a probe program
 * there, because the archive opens once per process and a bad one ends the process. What the probe
 * prints, or leaves on disk, is then compared.
 */
#include <Vex/Archive.h>
#include <Vex/Location.h>
#include <Vex/ProgramLog.h>

#include "support/Bytes.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Vex;
using namespace VexTest;
namespace fs = std::filesystem;

namespace {

// Gives an empty string when nothing has been logged, which also keeps the index from becoming -1.
// The log belongs to the whole process, so callers look at it right after the call they are
// checking.
std::string LastLogLine() {
  const uint entries = ProgramLog::GetEntries();
  return entries ? ProgramLog::GetEntry(static_cast<int>(entries) - 1) : std::string();
}

TEST(LocationFile, ReadsExistingFilesWhole) {
  TempDir dir;
  // The length of 3 is needed: built from the literal alone, the string would end at the zero byte
  // and hold only "a".
  WriteFile(dir / "data.bin", std::string("a\0b", 3));
  WriteFile(dir / "empty.bin", "");
  LocationFile data(dir / "data.bin"), empty(dir / "empty.bin");
  EXPECT_TRUE(data.Exists());
  EXPECT_TRUE(empty.Exists());
  AutoPtr<Array<uchar>> bytes(data.Read());
  EXPECT_EQ(ToText(bytes.Get()), std::string("a\0b", 3));
  AutoPtr<Array<uchar>> none(empty.Read());
  // An empty file gives an array of size 0, not null. Null is kept for a failed read, so callers
  // must test the pointer before the size.
  ASSERT_TRUE(none.Get());
  EXPECT_EQ(none->size, 0u);
}

TEST(LocationFile, AMissingFileOrAFolderCannotBeRead) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  // A folder is present on disk but counts as not existing here, just like a missing name or a
  // name below a missing folder.
  for (const std::string& path : {dir / "missing.bin", dir / "folder", dir / "nowhere/deeper.bin"}) {
    LocationFile location(path);
    EXPECT_FALSE(location.Exists()) << path;
    AutoPtr<Array<uchar>> bytes(location.Read());
    EXPECT_EQ(bytes.Get(), nullptr) << path;
    EXPECT_EQ(LastLogLine(), "[Warning] Failed to open file <" + path + "> for reading");
    // ReadAscii has no null to return, so a failed read looks the same as an empty file; Exists or
    // Read tells them apart.
    EXPECT_EQ(location.ReadAscii(), "");
  }
}

TEST(LocationFile, WritesCreateReplaceAndTruncate) {
  TempDir dir;
  LocationFile location(dir / "out.bin");
  EXPECT_TRUE(location.Write(ToBytes("first version")));
  EXPECT_EQ(ReadFile(dir / "out.bin"), "first version");
  EXPECT_TRUE(location.Write(ToBytes("second")));
  EXPECT_EQ(ReadFile(dir / "out.bin"), "second");
  // Writing no bytes still succeeds and leaves a file of size 0; it neither deletes the file nor
  // keeps the six bytes of "second".
  EXPECT_TRUE(location.Write(Array<uchar>()));
  EXPECT_EQ(fs::file_size(dir / "out.bin"), 0u);
  // The folder listing shows that the writes left no helper file beside the target.
  EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"out.bin"});
}

TEST(LocationFile, WriteFailuresWarnAndLeaveTheOldFile) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  WriteFile(dir / "locked.bin", "old bytes");
  // The folder stays writable and only the file is read-only. On POSIX a rename over the file
  // needs rights on the folder alone, so the write has to respect the file's own permissions for
  // this case to fail.
  fs::permissions(dir / "locked.bin", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  for (const std::string& path : {dir / "nowhere/out.bin", dir / "folder", dir / "locked.bin"}) {
    LocationFile location(path);
    EXPECT_FALSE(location.Write(ToBytes("new"))) << path;
    EXPECT_EQ(LastLogLine(), "[Warning] Failed to open file <" + path + "> for writing");
  }
  EXPECT_EQ(ReadFile(dir / "locked.bin"), "old bytes");
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"folder", "locked.bin"}));
}

TEST(LocationFile, DescribesAndClonesItself) {
  LocationFile location("data/file.bin");
  EXPECT_EQ(location.ToString(), "[File: data/file.bin]");
  AutoPtr<Location> clone(location.Clone());
  EXPECT_EQ(clone->ToString(), "[File: data/file.bin]");
  // The serialization ID tells the kinds of location apart: 0 for a file here, 2 for a resource in
  // the last test.
  EXPECT_EQ(clone->GetSerializationID(), 0u);
}

TEST(LocationMemory, HoldsItsOwnBytes) {
  LocationMemory empty;
  EXPECT_TRUE(empty.Exists());
  AutoPtr<Array<uchar>> none(empty.Read());
  ASSERT_TRUE(none.Get());
  EXPECT_EQ(none->size, 0u);
  EXPECT_EQ(empty.ToString(), "[Memory]");

  // Declared outside the block so that the clone outlives the original. It is taken before the
  // original is rewritten and read after the original is destroyed, so shared bytes would show up
  // as "changed" or as a dangling read.
  AutoPtr<Location> clone;
  {
    LocationMemory original(ToBytes("abc"));
    clone = original.Clone();
    EXPECT_TRUE(original.Write(ToBytes("changed")));
    AutoPtr<Array<uchar>> changed(original.Read());
    EXPECT_EQ(ToText(changed.Get()), "changed");
  }
  AutoPtr<Array<uchar>> kept(clone->Read());
  EXPECT_EQ(ToText(kept.Get()), "abc");
  EXPECT_TRUE(clone->Write(ToBytes("")));
  AutoPtr<Array<uchar>> cleared(clone->Read());
  EXPECT_EQ(ToText(cleared.Get()), "");
}

TEST(LocationReadAscii, RemovesCarriageReturns) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // Each carriage return goes, not only one in front of a line feed, so three of them alone leave
  // an empty text. A zero byte does not end the text: the four bytes a, 0, CR, b become the three
  // bytes a, 0, b.
  const Case cases[] = {{"line one\r\nline two\r\n", "line one\nline two\n"},
                        {"\r\r\r", ""},
                        {"no returns", "no returns"},
                        {std::string("a\0\rb", 4), std::string("a\0b", 3)}};
  for (const Case& c : cases) EXPECT_EQ(LocationMemory(ToBytes(c.bytes)).ReadAscii(), c.text);
}

// --- LocationResource, in a child process whose working folder holds the
// resource archive (the archive opens once per process).

class LocationResourceTest : public ::testing::Test {
protected:
  // The archive object is released on return, before a probe starts, so the child opens a finished
  // file.
  void MakeArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
    AutoPtr<Archive> archive(Archive::Open(game / "resources.bin"));
    for (const auto& entry : entries) archive->Write(entry.first, ToBytes(entry.second));
  }
  ChildResult Probe(const std::vector<std::string>& arguments) {
    ChildOptions options = home.Options();
    // The resource archive is looked up as ./resources.bin, so the child must start in the folder
    // where MakeArchive put it.
    options.workingDir = game.Path();
    std::vector<std::string> argv = {HelperPath("storage_probe")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunChild(argv, options);
  }

  SandboxHome home;
  TempDir game;
};

TEST_F(LocationResourceTest, FindsArchiveEntriesInAnyLetterCase) {
  MakeArchive({{"Shaders/Main.jsl", "void main() {}\r\n"}});
  for (const char* name : {"shaders/main.jsl", "SHADERS/MAIN.JSL", "Shaders/Main.jsl"}) {
    ChildResult run = Probe({"resource", name});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The text also shows that the carriage return stored in the entry is removed on the way out.
    EXPECT_EQ(run.out, "exists 1\ntext <void main() {}\n>\n") << name;
  }
}

TEST_F(LocationResourceTest, FallsBackToLooseFiles) {
  // The entry is unrelated to the names asked for, but there has to be one: an archive without
  // entries ends the process.
  MakeArchive({{"fonts/menus.ttf", "font"}});
  fs::create_directory(game / "textures");
  WriteFile(game / "textures/sky.png", "loose");
  ChildResult run = Probe({"resource", "textures/sky.png"});
  EXPECT_EQ(run.out, "exists 1\ntext <loose>\n");
  run = Probe({"resource", "textures/none.png"});
  EXPECT_EQ(run.out, "exists 0\n[Warning] Failed to open file <./textures/none.png> for reading\ntext <>\n");
}

TEST_F(LocationResourceTest, WritesGoToTheArchiveEntryOrTheLooseFile) {
  MakeArchive({{"ui/click_on.wav", "old"}, {"ui/click_off.wav", "off"}});
  ChildResult run = Probe({"resource-write", "UI/Click_On.wav", "new sound"});
  EXPECT_EQ(run.out, "written 1\n");
  run = Probe({"resource-write", "loose.txt", "loose text"});
  EXPECT_EQ(run.out, "written 1\n");
  EXPECT_EQ(ReadFile(game / "loose.txt"), "loose text");

  // The archive was written back when the first child ended.
  AutoPtr<Archive> archive(Archive::Open(game / "resources.bin"));
  // Still two entries: the write to "UI/Click_On.wav" replaced "ui/click_on.wav" instead of adding
  // a second spelling.
  ASSERT_EQ(archive->GetFileCount(), 2);
  AutoPtr<Array<uchar>> sound(archive->Read("ui/click_on.wav"));
  EXPECT_EQ(ToText(sound.Get()), "new sound");
  AutoPtr<Array<uchar>> off(archive->Read("ui/click_off.wav"));
  EXPECT_EQ(ToText(off.Get()), "off");
  EXPECT_FALSE(archive->HasFile("loose.txt"));
}

TEST_F(LocationResourceTest, AnArchiveWithoutEntriesEndsTheProcess) {
  for (bool present : {false, true}) {
    // The first round has no archive file at all, the second has one without entries; both must
    // end the same way. The explicit length keeps the zero bytes in the string.
    if (present) WriteFile(game / "resources.bin", std::string("\x27\x7E\xBA\x00\x00\x00\x00\x00", 8));
    ChildResult run = Probe({"resource", "anything"});
    EXPECT_EQ(run.status, 1) << present;
    EXPECT_NE(run.out.find("[CRITICAL] Failed to load resource archive ./resources.bin\n"), std::string::npos)
        << run.out;
    // Without this word in the output, the process stopped before the probe could answer.
    EXPECT_EQ(run.out.find("exists"), std::string::npos);
    EXPECT_NE(run.err.find("ERROR: Shutting down due to critical error:\nFailed to load resource archive ./resources.bin"),
              std::string::npos)
        << run.err;
  }
}

// This runs in the test process itself, where opening a missing archive would end the whole run.
// Construction, ToString and Clone must therefore leave the archive alone.
TEST(LocationResource, DescribesAndClonesItselfWithoutOpeningTheArchive) {
  LocationResource location("fonts/menus.ttf");
  EXPECT_EQ(location.ToString(), "[Resource: fonts/menus.ttf]");
  AutoPtr<Location> clone(location.Clone());
  EXPECT_EQ(clone->ToString(), "[Resource: fonts/menus.ttf]");
  EXPECT_EQ(clone->GetSerializationID(), 2u);
}

} // namespace
