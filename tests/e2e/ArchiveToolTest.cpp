// vex-archive from the outside: packing a folder, listing and extracting it,
// adding entries, and every refusal ending with a message and status 1.

#include <Vex/Archive.h>
#include <Vex/AutoPtr.h>

#include "support/ArchiveFile.h"
#include "support/Bytes.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace VexTest;
namespace fs = std::filesystem;

namespace {

class ArchiveToolTest : public ::testing::Test {
protected:
  void SetUp() override {
#ifndef VEX_PROGRAM_VEX_ARCHIVE
    GTEST_SKIP() << "vex-archive is not built";
#endif
  }

  ChildResult Tool(const std::vector<std::string>& arguments) {
#ifdef VEX_PROGRAM_VEX_ARCHIVE
    std::vector<std::string> argv = {VEX_PROGRAM_VEX_ARCHIVE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunChild(argv);
#else
    (void)arguments;
    return ChildResult();
#endif
  }

  // Every file below a folder: relative path -> bytes.
  static std::map<std::string, std::string> Tree(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file())
        files[entry.path().lexically_relative(root).generic_string()] = ReadFile(entry.path().string());
    return files;
  }

  // A refusal: status 1, the message on standard error, no crash report.
  static void ExpectRefusal(const ChildResult& run, const std::string& message) {
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("vex-archive: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(message), std::string::npos) << "expected <" << message << "> in " << run.err;
    EXPECT_EQ(run.err.find("ASSERTION"), std::string::npos) << run.err;
  }

  TempDir work;
};

std::string Binary(std::size_t size) {
  std::string bytes(size, '\0');
  unsigned state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 16);
  }
  return bytes;
}

TEST_F(ArchiveToolTest, PacksListsAndExtractsAFolderBackToIdenticalFiles) {
  fs::create_directories(work / "game/Shaders/Include");
  fs::create_directories(work / "game/fonts");
  fs::create_directories(work / "game/empty-folder");
  const std::map<std::string, std::string> files = {
      {"Shaders/Icon.jsl", "#version 150\r\nvoid main() {}\r\n"},
      {"Shaders/Include/common.jsl", "// shared\n"},
      {"fonts/menus.ttf", Binary(2000000)},
      {"readme.txt", ""},
      {"data.bin", std::string("\0\1\2\xFF", 4)},
  };
  for (const auto& file : files) WriteFile(work / ("game/" + file.first), file.second);

  ChildResult run = Tool({"pack", work / "game", "-o", work / "resources.bin"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("packed 5 files"), std::string::npos) << run.out;

  run = Tool({"list", work / "resources.bin"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "         4  data.bin\n"
            "   2000000  fonts/menus.ttf\n"
            "         0  readme.txt\n"
            "        30  shaders/icon.jsl\n"
            "        10  shaders/include/common.jsl\n"
            "5 entries, 2000044 bytes\n");

  // The engine reads what the tool wrote, in any letter case.
  {
    Vex::AutoPtr<Vex::Archive> archive(Vex::Archive::Open(work / "resources.bin"));
    ASSERT_EQ(archive->GetFileCount(), 5);
    Vex::AutoPtr<Vex::Array<Vex::uchar>> icon(archive->Read("SHADERS/ICON.JSL"));
    EXPECT_EQ(ToText(icon.Get()), files.at("Shaders/Icon.jsl"));
  }

  run = Tool({"extract", work / "resources.bin", work / "out"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::map<std::string, std::string> expected;
  for (const auto& file : files) {
    std::string lower = file.first;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    expected[lower] = file.second;
  }
  EXPECT_EQ(Tree(work / "out"), expected);
}

TEST_F(ArchiveToolTest, PackReplacesAnExistingArchiveWhole) {
  fs::create_directories(work / "one");
  fs::create_directories(work / "two");
  WriteFile(work / "one/old.txt", "old");
  WriteFile(work / "two/new.txt", "new");
  ASSERT_EQ(Tool({"pack", work / "one", "-o", work / "r.bin"}).status, 0);
  ASSERT_EQ(Tool({"pack", work / "two", "-o", work / "r.bin"}).status, 0);
  EXPECT_EQ(ReadFile(work / "r.bin"), RawArchive({{"new.txt", "new"}}));
  EXPECT_FALSE(FileExists(work / "r.bin.partial"));
}

TEST_F(ArchiveToolTest, PackOfAnEmptyFolderGivesTheEightByteArchive) {
  fs::create_directories(work / "empty");
  ChildResult run = Tool({"pack", work / "empty", "-o", work / "r.bin"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(work / "r.bin"), ArchiveMagic() + LittleEndian(0, 4));
  run = Tool({"list", work / "r.bin"});
  EXPECT_EQ(run.out, "0 entries, 0 bytes\n");
}

TEST_F(ArchiveToolTest, PackLeavesTheArchiveItWritesOutOfItself) {
  fs::create_directories(work / "game");
  WriteFile(work / "game/a.txt", "a");
  ASSERT_EQ(Tool({"pack", work / "game", "-o", work / "game/resources.bin"}).status, 0);
  ASSERT_EQ(Tool({"pack", work / "game", "-o", work / "game/resources.bin"}).status, 0);
  EXPECT_EQ(ReadFile(work / "game/resources.bin"), RawArchive({{"a.txt", "a"}}));
}

TEST_F(ArchiveToolTest, AddReplacesOrAppendsOneEntry) {
  WriteFile(work / "r.bin", RawArchive({{"a.txt", "first"}, {"b.txt", "second"}}));
  WriteFile(work / "source", "replacement");
  ChildResult run = Tool({"add", work / "r.bin", "A.TXT", work / "source"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "replaced a.txt (11 bytes) in " + (work / "r.bin") + "\n");
  run = Tool({"add", work / "r.bin", "Sub\\New.txt", work / "source"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(work / "r.bin"),
            RawArchive({{"a.txt", "replacement"}, {"b.txt", "second"}, {"sub/new.txt", "replacement"}}));
}

TEST_F(ArchiveToolTest, UsageHelpAndUnknownCommands) {
  ChildResult help = Tool({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"Usage: vex-archive", "pack DIR -o FILE", "list FILE", "extract FILE DIR", "add FILE NAME SOURCE"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  // Each command's help follows it, on standard output.
  for (const char* command : {"pack", "list", "extract", "add"}) {
    const ChildResult run = Tool({command, "--help"});
    EXPECT_EQ(run.status, 0) << command << run.err;
    EXPECT_EQ(run.out.rfind(std::string("Usage: vex-archive ") + command, 0), 0u) << command << run.out;
  }

  // A wrong command line: the message and the usage on standard error, status 2.
  struct Case {
    std::vector<std::string> arguments;
    std::string message, usage;
  };
  const Case cases[] = {
      {{}, "no command given", "Usage: vex-archive COMMAND"},
      {{"unpack", "x"}, "unknown command \"unpack\"", "Usage: vex-archive COMMAND"},
      {{"pack", work.Path()}, "pack needs DIR -o FILE", "Usage: vex-archive pack DIR -o FILE"},
      {{"pack", work.Path(), "-x", work / "r.bin"}, "pack needs DIR -o FILE", "Usage: vex-archive pack DIR -o FILE"},
      {{"list"}, "list needs FILE", "Usage: vex-archive list FILE"},
      {{"extract", "a"}, "extract needs FILE and DIR", "Usage: vex-archive extract FILE DIR"},
      {{"add", "a", "b"}, "add needs FILE, NAME and SOURCE", "Usage: vex-archive add FILE NAME SOURCE"},
  };
  for (const Case& c : cases) {
    const ChildResult run = Tool(c.arguments);
    EXPECT_EQ(run.status, 2) << c.message << run.err;
    EXPECT_EQ(run.err.rfind("vex-archive: " + c.message + "\n\n" + c.usage, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(ArchiveToolTest, FilesThatAreNotArchivesAreRefusedWithoutAnAssertion) {
  fs::create_directories(work / "folder");
  WriteFile(work / "text.txt", "just some text, long enough");
  WriteFile(work / "short.bin", "\x27\x7E\xBA");
  WriteFile(work / "1024.bin", ArchiveMagic() + LittleEndian(1024, 4));
  WriteFile(work / "negative.bin", ArchiveMagic() + LittleEndian(0x80000000u, 4));
  WriteFile(work / "source", "x");
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {work / "missing.bin", "missing.bin: no such file"},
      {work / "folder", "folder: not a file"},
      {work / "text.txt", "text.txt: not a resource archive"},
      {work / "short.bin", "short.bin: not a resource archive"},
      {work / "1024.bin", "1024.bin: damaged archive: its header claims 1024 entries (at most 1023)"},
      {work / "negative.bin", "damaged archive: its header claims -2147483648 entries"},
  };
  for (const Case& c : cases) {
    ExpectRefusal(Tool({"list", c.path}), c.message);
    ExpectRefusal(Tool({"extract", c.path, work / "out"}), c.message);
    ExpectRefusal(Tool({"add", c.path, "name", work / "source"}), c.message);
  }
  EXPECT_FALSE(FileExists(work / "out"));
  EXPECT_EQ(ReadFile(work / "text.txt"), "just some text, long enough");
}

TEST_F(ArchiveToolTest, DamagedArchivesAreReported) {
  const std::string whole = RawArchive({{"first", "1111"}, {"second", "22"}});
  WriteFile(work / "cut-directory.bin", whole.substr(0, 8 + 18 + 5));
  ChildResult run = Tool({"list", work / "cut-directory.bin"});
  ExpectRefusal(run, "damaged archive: the directory ends after 1 of 2 entries");
  EXPECT_NE(run.out.find("first"), std::string::npos);
  ExpectRefusal(Tool({"extract", work / "cut-directory.bin", work / "out"}), "the directory ends after 1 of 2");

  WriteFile(work / "cut-data.bin", whole.substr(0, whole.size() - 1));
  ExpectRefusal(Tool({"extract", work / "cut-data.bin", work / "out2"}),
                "the bytes of entry \"second\" lie outside the file");
}

TEST_F(ArchiveToolTest, ExtractRefusesNamesThatLeaveTheFolder) {
  const char* const names[] = {"/etc/evil", "../evil", "a/../../evil", "a/..", "..\\evil", "\\evil", "c:/evil",
                               "a//b", ""};
  for (const char* name : names) {
    WriteFile(work / "bad.bin", RawArchive({{"good.txt", "fine"}, {name, "evil"}}));
    ExpectRefusal(Tool({"extract", work / "bad.bin", work / "out/inner"}),
                  std::string("refusing to extract entry \"") + name + "\"");
    EXPECT_FALSE(FileExists(work / "out")) << name;
  }
  EXPECT_FALSE(FileExists(work / "evil"));
}

TEST_F(ArchiveToolTest, AddRefusesBadNamesMissingSourcesFullAndReadOnlyArchives) {
  WriteFile(work / "r.bin", RawArchive({{"a", "1"}}));
  WriteFile(work / "source", "x");
  fs::create_directories(work / "folder");
  for (const char* name : {"../x", "/abs", "a/../../x", ""})
    ExpectRefusal(Tool({"add", work / "r.bin", name, work / "source"}), "refusing entry name");
  ExpectRefusal(Tool({"add", work / "r.bin", "b", work / "missing"}), "missing: no such file");
  ExpectRefusal(Tool({"add", work / "r.bin", "b", work / "folder"}), "folder: not a file");
  EXPECT_EQ(ReadFile(work / "r.bin"), RawArchive({{"a", "1"}}));

  std::vector<std::pair<std::string, std::string>> full;
  for (int i = 0; i < 1023; ++i) full.push_back({"f" + std::to_string(i), ""});
  WriteFile(work / "full.bin", RawArchive(full));
  ExpectRefusal(Tool({"add", work / "full.bin", "one-more", work / "source"}), "full: an archive holds at most 1023");
  EXPECT_EQ(Tool({"add", work / "full.bin", "f7", work / "source"}).status, 0);

  fs::permissions(work / "r.bin", fs::perms::owner_read | fs::perms::group_read);
  ExpectRefusal(Tool({"add", work / "r.bin", "b", work / "source"}), "r.bin: cannot be written; it is left as it was");
  EXPECT_EQ(ReadFile(work / "r.bin"), RawArchive({{"a", "1"}}));
}

TEST_F(ArchiveToolTest, PackRefusesTooManyFilesAndNamesEqualInLowerCase) {
  fs::create_directories(work / "many");
  for (int i = 0; i < 1024; ++i) WriteFile(work / ("many/f" + std::to_string(i)), "");
  ExpectRefusal(Tool({"pack", work / "many", "-o", work / "many.bin"}), "holds 1024 files; an archive holds at most 1023");
  EXPECT_FALSE(FileExists(work / "many.bin"));
  fs::remove(work / "many/f0");
  EXPECT_EQ(Tool({"pack", work / "many", "-o", work / "many.bin"}).status, 0);

  fs::create_directories(work / "clash/Sub");
  fs::create_directories(work / "clash/sub");
  WriteFile(work / "clash/Sub/File.txt", "1");
  WriteFile(work / "clash/sub/file.TXT", "2");
  // A file system that ignores letter case (Windows) holds one file of the two.
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(work / "clash")) files += entry.is_regular_file() ? 1 : 0;
  if (files == 2) {
    ExpectRefusal(Tool({"pack", work / "clash", "-o", work / "clash.bin"}), "have the same entry name \"sub/file.txt\"");
    EXPECT_FALSE(FileExists(work / "clash.bin"));
  }

  ExpectRefusal(Tool({"pack", work / "missing", "-o", work / "x.bin"}), "missing: not a folder");
  ExpectRefusal(Tool({"pack", work / "many", "-o", work / "clash"}), "clash: is a folder");
}

} // namespace
