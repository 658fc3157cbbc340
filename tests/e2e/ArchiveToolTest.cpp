// vex-archive from the outside: packing a folder, listing and extracting it,
// adding entries, and every refusal ending with a message and status 1.

#include <Vex/Archive.h>
#include <Vex/AutoPtr.h>
#include <Vex/ConfinedFolder.h>

#include "support/ArchiveFile.h"
#include "support/Bytes.h"
#include "support/ChildProcess.h"
#include "support/FolderLinks.h"
#include "support/KillableChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace VexTest;
namespace fs = std::filesystem;

namespace {

// Runs the built tool as a child process on files in a temporary folder. Tool gives back exit
// status, standard output and standard error, which the tests compare together with the bytes on
// disk. Expected archives are put together by RawArchive from a list of names and contents.
class ArchiveToolTest : public ::testing::Test {
protected:
  void SetUp() override {
#ifndef VEX_PROGRAM_VEX_ARCHIVE
    // Skipping here keeps the test bodies from running, so no test tries to start a program that
    // is missing.
    GTEST_SKIP() << "vex-archive is not built";
#endif
  }

  // The tool's command line with the arguments.
  static std::vector<std::string> ToolArguments(const std::vector<std::string>& arguments) {
#ifdef VEX_PROGRAM_VEX_ARCHIVE
    std::vector<std::string> argv = {VEX_PROGRAM_VEX_ARCHIVE};
#else
    // Only has to compile: SetUp has skipped the test before this name could be run.
    std::vector<std::string> argv = {"vex-archive"};
#endif
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
  }

  ChildResult Tool(const std::vector<std::string>& arguments) { return RunChild(ToolArguments(arguments)); }

  // Every file below a folder: relative path -> bytes.
  static std::map<std::string, std::string> Tree(const std::string& root) {
    // Keys have forward slashes on every platform. Empty folders leave no trace in the map, and a
    // root that does not exist makes the iterator throw.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file())
        files[entry.path().lexically_relative(root).generic_string()] = ReadFile(entry.path().string());
    return files;
  }

  // A refusal: status 1, the message on standard error, no crash report.
  static void ExpectRefusal(const ChildResult& run, const std::string& message) {
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    // Looked for anywhere in the text, because other output such as a notice about waiting may
    // come first.
    EXPECT_NE(run.err.find("vex-archive: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(message), std::string::npos) << "expected <" << message << "> in " << run.err;
    EXPECT_EQ(run.err.find("ASSERTION"), std::string::npos) << run.err;
  }

  // Each test gets its own fixture object and with it its own folder. The / operator gives a path
  // below it.
  TempDir work;
};

// Reproducible bytes: the state starts from a fixed value, so the same size gives the same
// content. Bits 16 to 23 are taken because the low bits of such a generator repeat after a few
// steps.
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
  // Holds no file, so it must not add to the 5 that pack reports.
  fs::create_directories(work / "game/empty-folder");
  // The contents cover Windows line ends, an empty file, a zero byte and two megabytes, which a
  // tool that treated bytes as text would change or cut short.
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
  // Sorted by the lower-cased name, with sizes right-aligned in ten columns. The total is 4 +
  // 2000000 + 0 + 30 + 10.
  EXPECT_EQ(run.out,
            "         4  data.bin\n"
            "   2000000  fonts/menus.ttf\n"
            "         0  readme.txt\n"
            "        30  shaders/icon.jsl\n"
            "        10  shaders/include/common.jsl\n"
            "5 entries, 2000044 bytes\n");

  // The engine reads what the tool wrote, in any letter case.
  {
    // The block destroys the archive object before the next child opens the file.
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
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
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
  // Compared byte for byte, so a leftover of old.txt would show.
  EXPECT_EQ(ReadFile(work / "r.bin"), RawArchive({{"new.txt", "new"}}));
  EXPECT_FALSE(FileExists(work / "r.bin.partial"));
}

TEST_F(ArchiveToolTest, PackOfAnEmptyFolderGivesTheEightByteArchive) {
  fs::create_directories(work / "empty");
  ChildResult run = Tool({"pack", work / "empty", "-o", work / "r.bin"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Four magic bytes and a count of zero.
  EXPECT_EQ(ReadFile(work / "r.bin"), ArchiveMagic() + LittleEndian(0, 4));
  run = Tool({"list", work / "r.bin"});
  EXPECT_EQ(run.out, "0 entries, 0 bytes\n");
}

TEST_F(ArchiveToolTest, PackLeavesTheArchiveItWritesOutOfItself) {
  fs::create_directories(work / "game");
  WriteFile(work / "game/a.txt", "a");
  ASSERT_EQ(Tool({"pack", work / "game", "-o", work / "game/resources.bin"}).status, 0);
  // The second run is the one that matters: the folder now holds resources.bin, which has to be
  // left out of the new archive.
  ASSERT_EQ(Tool({"pack", work / "game", "-o", work / "game/resources.bin"}).status, 0);
  EXPECT_EQ(ReadFile(work / "game/resources.bin"), RawArchive({{"a.txt", "a"}}));
}

TEST_F(ArchiveToolTest, AddReplacesOrAppendsOneEntry) {
  WriteFile(work / "r.bin", RawArchive({{"a.txt", "first"}, {"b.txt", "second"}}));
  WriteFile(work / "source", "replacement");
  ChildResult run = Tool({"add", work / "r.bin", "A.TXT", work / "source"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The message has the name as stored, lower-cased, and the size of the new bytes, not the old
  // ones.
  EXPECT_EQ(run.out, "replaced a.txt (11 bytes) in " + (work / "r.bin") + "\n");
  // The backslash is stored as a slash and the letters in lower case; with no entry of that name,
  // the new one goes to the end.
  run = Tool({"add", work / "r.bin", "Sub\\New.txt", work / "source"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(work / "r.bin"),
            RawArchive({{"a.txt", "replacement"}, {"b.txt", "second"}, {"sub/new.txt", "replacement"}}));
}

TEST_F(ArchiveToolTest, WritersOfOneArchiveTakeTurns) {
  // Several adds at once: every entry is in the archive afterwards.
  WriteFile(work / "r.bin", RawArchive({{"first", "1"}}));
  const int kWriters = 8;
  std::vector<std::unique_ptr<KillableChild>> adds;
  for (int i = 0; i < kWriters; ++i) {
    WriteFile(work / ("source" + std::to_string(i)), "bytes " + std::to_string(i));
    // Starts the child without waiting for it, so that the eight writers overlap. An add that
    // worked from an outdated copy of the archive would drop the entry of another.
    adds.emplace_back(new KillableChild(ToolArguments({"add", work / "r.bin", "e" + std::to_string(i),
                                                       work / ("source" + std::to_string(i))})));
  }
  const std::string waiting = "vex-archive: waiting for another process that is writing " + (work / "r.bin") + "\n";
  for (auto& add : adds) {
    const ChildResult run = add->Wait();
    EXPECT_EQ(run.status, 0) << run.err;
    // Whether a writer meets another one depends on timing, so both no output and a single notice
    // are right.
    EXPECT_TRUE(run.err.empty() || run.err == waiting) << run.err;
  }
  {
    Vex::AutoPtr<Vex::Archive> archive(Vex::Archive::Open(work / "r.bin"));
    // Eight new entries and the one that was there.
    EXPECT_EQ(archive->GetFileCount(), kWriters + 1);
    for (int i = 0; i < kWriters; ++i) {
      Vex::AutoPtr<Vex::Array<Vex::uchar>> bytes(archive->Read("e" + std::to_string(i)));
      EXPECT_EQ(ToText(bytes.Get()), "bytes " + std::to_string(i));
    }
  }

  // Several packs into one file at once: each succeeds, and the file is
  // the whole archive of one of them.
  std::vector<std::string> packed;
  std::vector<std::unique_ptr<KillableChild>> packs;
  for (int i = 0; i < 4; ++i) {
    const std::string dir = work / ("pack" + std::to_string(i));
    fs::create_directories(dir);
    // Pack i holds i + 1 files of 1000 * (i + 1) bytes, file j filled with the letter j places
    // after a. Pack 2, for example, has f0, f1 and f2 with 3000 times a, b and c. No two packs
    // agree in count or size, so a mixture matches none of them.
    for (int j = 0; j <= i; ++j) WriteFile(dir + "/f" + std::to_string(j), std::string(1000 * (i + 1), 'a' + j));
    std::vector<std::pair<std::string, std::string>> entries;
    for (int j = 0; j <= i; ++j) entries.push_back({"f" + std::to_string(j), std::string(1000 * (i + 1), 'a' + j)});
    // The entries are listed as f0, f1 and so on, the sorted order that pack writes in.
    packed.push_back(RawArchive(entries));
    packs.emplace_back(new KillableChild(ToolArguments({"pack", dir, "-o", work / "packed.bin"})));
  }
  for (auto& pack : packs) EXPECT_EQ(pack->Wait().status, 0);
  // Which pack comes last is not fixed, so the file may equal any one of the four.
  EXPECT_NE(std::find(packed.begin(), packed.end(), ReadFile(work / "packed.bin")), packed.end());
  EXPECT_FALSE(FileExists(work / "packed.bin.partial"));
}

TEST_F(ArchiveToolTest, WritersWaitForTheLockOfTheFolderTheyWriteIn) {
  // While another process holds the lock of the folder, a writer says so
  // once, waits and writes nothing; it goes on once the lock is free.
  fs::create_directories(work / "box");
  fs::create_directories(work / "game");
  WriteFile(work / "game/a.txt", "a");
  WriteFile(work / "box/r.bin", RawArchive({{"a.txt", "a"}}));
  struct Case {
    std::vector<std::string> arguments;
    // locked is the folder whose lock the test holds: the archive's parent for add and pack, the
    // output folder itself for extract. written is the path the notice names.
    std::string locked, written;
  };
  const Case cases[] = {
      {{"add", work / "box/r.bin", "b.txt", work / "game/a.txt"}, work / "box", work / "box/r.bin"},
      {{"pack", work / "game", "-o", work / "box/p.bin"}, work / "box", work / "box/p.bin"},
      {{"extract", work / "box/r.bin", work / "box/out"}, work / "box/out", work / "box/out"},
  };
  for (const Case& c : cases) {
    // The extract case needs this folder to exist so that it can be locked beforehand. It is made
    // before the tree is recorded.
    fs::create_directories(work / "box/out");
    const std::map<std::string, std::string> before = Tree(work / "box");
    std::string error;
    // Held by the test process itself through the library's class, so the tool has to use the same
    // lock to notice it.
    std::unique_ptr<Vex::ConfinedFolder> holder(Vex::ConfinedFolder::Open(c.locked, error));
    ASSERT_TRUE(holder) << error;
    ASSERT_EQ(holder->Lock(error), Vex::ConfinedFolder::kLocked) << error;
    KillableChild writer(ToolArguments(c.arguments));
    ASSERT_TRUE(writer.Started());
    // Until it says that it waits (a minute at most, for a slow machine).
    for (int i = 0; i < 1200 && writer.ErrorSoFar().find("waiting") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Has to be looked at while the holder still has the lock; afterwards the writer is free to
    // write.
    EXPECT_EQ(Tree(work / "box"), before) << c.arguments[0] << " wrote while the folder was locked";
    // Destroying the holder gives up the lock. Waiting for the writer first would never end, since
    // it waits for this lock.
    holder.reset();
    const ChildResult run = writer.Wait();
    EXPECT_EQ(run.status, 0) << run.err;
    // An exact comparison, so a notice repeated while waiting fails too.
    EXPECT_EQ(run.err, "vex-archive: waiting for another process that is writing " + c.written + "\n");
    EXPECT_NE(Tree(work / "box"), before) << c.arguments[0];
  }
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
    // rfind from position 0 gives 0 just when the text starts with the words.
    EXPECT_EQ(run.out.rfind(std::string("Usage: vex-archive ") + command, 0), 0u) << command << run.out;
  }

  // A wrong command line: the message and the usage on standard error, status 2.
  struct Case {
    std::vector<std::string> arguments;
    std::string message, usage;
  };
  // Status 2 sets a wrong command line apart from a refused file, which gives 1. A command that is
  // known gets its own usage, otherwise the general one is shown.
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
  // Three bytes, too short for the eight of a header.
  WriteFile(work / "short.bin", "\x27\x7E\xBA");
  // One more than the 1023 entries an archive may have.
  WriteFile(work / "1024.bin", ArchiveMagic() + LittleEndian(1024, 4));
  // The count is read as a signed number, so this bit pattern becomes -2147483648; a check of the
  // upper limit alone would let it through.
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
  // A refused extract must not even make its output folder.
  EXPECT_FALSE(FileExists(work / "out"));
  EXPECT_EQ(ReadFile(work / "text.txt"), "just some text, long enough");
}

TEST_F(ArchiveToolTest, DamagedArchivesAreReported) {
  const std::string whole = RawArchive({{"first", "1111"}, {"second", "22"}});
  // Keeps the 8 header bytes, the 18 of the first directory entry and 5 of the second, so one
  // entry can be read in full.
  WriteFile(work / "cut-directory.bin", whole.substr(0, 8 + 18 + 5));
  ChildResult run = Tool({"list", work / "cut-directory.bin"});
  ExpectRefusal(run, "damaged archive: the directory ends after 1 of 2 entries");
  // list prints what it can read before it reports the damage.
  EXPECT_NE(run.out.find("first"), std::string::npos);
  ExpectRefusal(Tool({"extract", work / "cut-directory.bin", work / "out"}), "the directory ends after 1 of 2");

  // The bytes of "second" come last, so a single missing byte puts their end outside the file
  // while the directory stays whole.
  WriteFile(work / "cut-data.bin", whole.substr(0, whole.size() - 1));
  ExpectRefusal(Tool({"extract", work / "cut-data.bin", work / "out2"}),
                "the bytes of entry \"second\" lie outside the file");

  // Writing it back would lose the entry that cannot be read: add refuses,
  // names it and leaves the file as it was.
  WriteFile(work / "source", "x");
  ExpectRefusal(Tool({"add", work / "cut-data.bin", "third", work / "source"}),
                "cut-data.bin: damaged archive: the bytes of entry \"second\" lie outside the file; it is left as it was");
  EXPECT_EQ(ReadFile(work / "cut-data.bin"), whole.substr(0, whole.size() - 1));
}

#ifdef _WIN32
// A constant in place of more #ifdefs lets both branches of the tests compile on every platform.
const bool kWindows = true;
#else
const bool kWindows = false;
#endif

// Entry names that no folder can hold as a file, and why; some only on
// Windows.
struct UnwritableName {
  std::string name;
  // A part of the expected message; several rows give just a fragment.
  std::string problem;
  // Where it is set, other platforms must take the name as an ordinary one.
  bool windowsOnly;
};

const std::vector<UnwritableName>& UnwritableNames() {
  // a/.. never gets above the folder but ends at the folder itself, and is refused like ../evil.
  // Device names count up to the first dot, so aux.tar.gz is refused. The literal with \x01 is
  // split in two, because a following b would be read as another hex digit.
  static const std::vector<UnwritableName> names = {
      {"/etc/evil", "the name is absolute", false},
      {"../evil", "the name climbs out of the folder", false},
      {"a/../../evil", "the name climbs out of the folder", false},
      {"a/..", "the name climbs out of the folder", false},
      {"..\\evil", "the name climbs out of the folder", false},
      {"\\evil", "the name is absolute", false},
      {"c:/evil", "the name starts with a drive", false},
      {"a//b", "the name has an empty part", false},
      {"", "the name is empty", false},
      {".", "the name has a \".\" part", false},
      {"a/./b", "the name has a \".\" part", false},
      {"./a", "the name has a \".\" part", false},
      {"a/" + std::string(256, 'x'), "a part of the name is longer than 255 bytes", false},
      {"a<b", "the name holds the character '<', which Windows does not allow in file names", true},
      {"x/a>b", "the character '>'", true},
      {"x/a:b", "the character ':'", true},
      {"a\"b", "the character '\"'", true},
      {"a|b", "the character '|'", true},
      {"a?b", "the character '?'", true},
      {"a*b", "the character '*'", true},
      {"a\x01" "b", "the name holds a control character, which Windows does not allow in file names", true},
      {"a\x1f", "a control character", true},
      {"a.", "a part of the name ends in a dot or a space, which Windows drops", true},
      {"a /b", "ends in a dot or a space", true},
      {"x/b./c", "ends in a dot or a space", true},
      {"con", "the part \"con\" names a device on Windows", true},
      {"x/con.txt", "the part \"con.txt\" names a device on Windows", true},
      {"aux.tar.gz", "the part \"aux.tar.gz\" names a device", true},
      {"nul", "names a device", true},
      {"prn.x/y", "the part \"prn.x\" names a device", true},
      {"com1", "names a device", true},
      {"com9.log", "names a device", true},
      {"lpt1", "names a device", true},
      {"x/lpt9.dat", "names a device", true},
  };
  return names;
}

// Near misses: names every platform writes.
const char* const kWritableNames[] = {"com0", "lpt10", "comx", "console.txt", "nul-ish", "a.b/c", "x/.hidden"};

TEST_F(ArchiveToolTest, ExtractRefusesNamesThatCannotBeWrittenBeforeWritingAnything) {
  for (const UnwritableName& c : UnwritableNames()) {
    // The good entry comes first, so a tool that checked names one by one while writing would
    // leave good.txt behind.
    WriteFile(work / "bad.bin", RawArchive({{"good.txt", "fine"}, {c.name, "evil"}}));
    // Two levels that do not exist yet: a refusal must make neither.
    const ChildResult run = Tool({"extract", work / "bad.bin", work / "out/inner"});
    if (c.windowsOnly && !kWindows) {
      // Elsewhere the name is an ordinary file name.
      EXPECT_EQ(run.status, 0) << c.name << run.err;
      EXPECT_EQ(ReadFile(work / ("out/inner/" + c.name)), "evil") << c.name;
      // Later rows check that the folder does not exist.
      fs::remove_all(work / "out");
      continue;
    }
    ExpectRefusal(run, "refusing to extract entry \"" + c.name + "\": ");
    // Searched on its own, since the table gives some reasons in part.
    EXPECT_NE(run.err.find(c.problem), std::string::npos) << c.name << ": " << run.err;
    EXPECT_FALSE(FileExists(work / "out")) << c.name;
  }
  EXPECT_FALSE(FileExists(work / "evil"));
}

TEST_F(ArchiveToolTest, ExtractWritesNamesThatOnlyLookLikeRefusedOnes) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::map<std::string, std::string> expected;
  // These names lie just beside a rule: com0 and lpt10 are outside com1 to com9 and lpt1 to lpt9,
  // and a.b/c has a dot inside a part, not at its end.
  for (const char* name : kWritableNames) {
    entries.push_back({name, name});
    expected[name] = name;
  }
  WriteFile(work / "near.bin", RawArchive(entries));
  const ChildResult run = Tool({"extract", work / "near.bin", work / "out"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Tree(work / "out"), expected);

  // The longest part a file system takes. Windows also limits the whole
  // path (to 259 characters), which the look before writing finds too long.
  const std::string longest = std::string(255, 'y');
  // 255 bytes is allowed where 256 is refused. first.txt stands before the long name to show
  // whether anything was written before the refusal.
  WriteFile(work / "long.bin", RawArchive({{"first.txt", "1"}, {longest, "long"}}));
  const ChildResult longRun = Tool({"extract", work / "long.bin", work / "long"});
  if (kWindows) {
    ExpectRefusal(longRun, "refusing to extract entry \"" + longest + "\": \"" + longest + "\" in " + (work / "long") +
                               " cannot be looked at");
    EXPECT_EQ(FolderNames(work / "long"), std::vector<std::string>());
  } else {
    EXPECT_EQ(longRun.status, 0) << longRun.err;
    EXPECT_EQ(ReadFile(work / ("long/" + longest)), "long");
  }
}

TEST_F(ArchiveToolTest, ExtractRefusesNamesThatClashBeforeWritingAnything) {
  // Stored names are lower-cased on reading, so two entries can end up with
  // one name; and one name cannot be a file and a folder at once.
  struct Case {
    std::vector<std::string> names;
    // refused is the name the message gives, in lower case; the entry that comes later in the
    // archive is the one refused.
    std::string refused, problem;
    bool windowsOnly;
  };
  // The reason names the file before the folder in whatever order the two are stored. The rows
  // with a\b clash on Windows, where a backslash separates folders; elsewhere it is an ordinary
  // character.
  const Case cases[] = {
      {{"A.txt", "a.txt"}, "a.txt", "another entry has the same name (names are stored in lower case)", false},
      {{"same", "other", "same"}, "same", "another entry has the same name", false},
      {{"a", "a/b"}, "a/b", "\"a\" would be both a file and a folder (entries \"a\" and \"a/b\")", false},
      {{"a/b", "a"}, "a", "\"a\" would be both a file and a folder (entries \"a\" and \"a/b\")", false},
      {{"x/y/z", "x/q", "X/Y"}, "x/y", "\"x/y\" would be both a file and a folder (entries \"x/y\" and \"x/y/z\")",
       false},
      {{"x/y", "X/Y/Z/W"}, "x/y/z/w", "\"x/y\" would be both a file and a folder (entries \"x/y\" and \"x/y/z/w\")",
       false},
      {{"a/b", "a\\b"}, "a\\b", "another entry has the same name", true},
      {{"a\\b", "a"}, "a", "\"a\" would be both a file and a folder", true},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& name : c.names) entries.push_back({name, name});
    WriteFile(work / "clash.bin", RawArchive(entries));
    const ChildResult run = Tool({"extract", work / "clash.bin", work / "out"});
    if (c.windowsOnly && !kWindows) {
      EXPECT_EQ(run.status, 0) << c.refused << run.err;
      fs::remove_all(work / "out");
      continue;
    }
    ExpectRefusal(run, "clash.bin: refusing to extract entry \"" + c.refused + "\": " + c.problem);
    EXPECT_FALSE(FileExists(work / "out")) << c.refused;
  }
}

TEST_F(ArchiveToolTest, ExtractRefusesWhatIsInTheWayBeforeWritingAnything) {
  // What the output folder already holds: a file where a folder is needed,
  // a folder where a file goes.
  struct Case {
    std::string entry, problem;
  };
  const Case cases[] = {
      {"file/x.txt", "\"file\" in " + (work / "out") + " is a file, where the entry needs a folder"},
      {"folder", "\"folder\" in " + (work / "out") + " is not a file"},
      {"deep/folder", "\"deep/folder\" in " + (work / "out") + " is not a file"},
  };
  for (const Case& c : cases) {
    // Rebuilt for each case, so that one case cannot leave files for the next.
    fs::remove_all(work / "out");
    fs::create_directories(work / "out/folder");
    fs::create_directories(work / "out/deep/folder");
    WriteFile(work / "out/file", "kept");
    // The blocked entry is second; first.txt would appear if the folder were checked entry by
    // entry during writing.
    WriteFile(work / "in-the-way.bin", RawArchive({{"first.txt", "1"}, {c.entry, "2"}}));
    ExpectRefusal(Tool({"extract", work / "in-the-way.bin", work / "out"}),
                  "refusing to extract entry \"" + c.entry + "\": " + c.problem);
    EXPECT_FALSE(FileExists(work / "out/first.txt")) << c.entry;
    EXPECT_EQ(ReadFile(work / "out/file"), "kept");
  }
}

TEST_F(ArchiveToolTest, ExtractRefusesLinksThatLeaveTheFolderBeforeWritingAnything) {
  fs::create_directories(work / "outside");
  WriteFile(work / "outside/target.txt", "theirs");
  // A link planted in the output folder, and the entry that would go through it.
  struct Case {
    std::string link, target;
    bool folder;
    std::string entry;
  };
  // A relative target counts from the folder that holds the link: ../outside from out,
  // ../../outside from out/sub. The target of dangling.txt does not exist, so writing through that
  // link would create new.txt outside, which the listing of that folder would show.
  const Case cases[] = {
      {"up", work / "outside", true, "up/evil.txt"},
      {"relative", "../outside", true, "relative/evil.txt"},
      {"sub/deeper", "../../outside", true, "sub/deeper/evil.txt"},
      {"file.txt", work / "outside/target.txt", false, "file.txt"},
      {"dangling.txt", work / "outside/new.txt", false, "dangling.txt"},
  };
  for (const Case& c : cases) {
    fs::remove_all(work / "out");
    fs::create_directories(work / "out/sub");
    const std::string link = work / ("out/" + c.link);
    std::error_code error;
    if (c.folder) {
      // Ends the whole test, not just this case.
      if (!MakeFolderLink(c.target, link)) GTEST_SKIP() << "no links to folders here";
    } else {
      // The overload with an error code reports failure without throwing, so the case can be
      // passed over.
      fs::create_symlink(c.target, link, error);
      if (error) {
        // Wine, for one, makes no link to a file.
        std::printf("no link to a file here (%s): %s not tried\n", error.message().c_str(), c.entry.c_str());
        continue;
      }
    }
    WriteFile(work / "links.bin", RawArchive({{"good.txt", "fine"}, {c.entry, "evil"}}));
    ExpectRefusal(Tool({"extract", work / "links.bin", work / "out"}),
                  "links.bin: refusing to extract entry \"" + c.entry + "\": it leads outside " + (work / "out") +
                      " through a link");
    EXPECT_FALSE(FileExists(work / "out/good.txt")) << c.entry;
    // The listing catches a new file outside, the next line a changed one.
    EXPECT_EQ(FolderNames(work / "outside"), std::vector<std::string>{"target.txt"}) << c.entry;
    EXPECT_EQ(ReadFile(work / "outside/target.txt"), "theirs") << c.entry;
    if (c.folder)
      RemoveFolderLink(link);
    else
      fs::remove(link, error);
  }

  // A link that stays inside is followed.
  fs::remove_all(work / "out");
  // A check that refused links altogether would fail here: inside leads to out/real, and the file
  // has to arrive there.
  fs::create_directories(work / "out/real");
  ASSERT_TRUE(MakeFolderLink("real", work / "out/inside"));
  WriteFile(work / "inside.bin", RawArchive({{"inside/x.txt", "x"}}));
  const ChildResult run = Tool({"extract", work / "inside.bin", work / "out"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(work / "out/real/x.txt"), "x");
  RemoveFolderLink(work / "out/inside");
}

TEST_F(ArchiveToolTest, AddRefusesBadNamesMissingSourcesFullAndReadOnlyArchives) {
  WriteFile(work / "r.bin", RawArchive({{"a", "1"}}));
  WriteFile(work / "source", "x");
  fs::create_directories(work / "folder");
  // The names extract would refuse, with the same reasons.
  for (const UnwritableName& c : UnwritableNames()) {
    // Passed over rather than expected to succeed: an add would change r.bin, which must hold its
    // one entry to the end.
    if (c.windowsOnly && !kWindows) continue;
    const ChildResult run = Tool({"add", work / "r.bin", c.name, work / "source"});
    ExpectRefusal(run, "refusing entry name \"" + c.name + "\": ");
    EXPECT_NE(run.err.find(c.problem), std::string::npos) << c.name << ": " << run.err;
  }
  // A name that would be a file and a folder beside an entry of the archive.
  WriteFile(work / "tree.bin", RawArchive({{"a", "1"}, {"d/e", "2"}}));
  // Names are compared in lower case and whole part by whole part. A/B/C clashes with the file a
  // two levels up, D with the folder that d/e needs.
  const struct {
    const char* name;
    const char* problem;
  } clashes[] = {
      {"a/b", "\"a\" would be both a file and a folder (entries \"a\" and \"a/b\")"},
      {"A/B/C", "\"a\" would be both a file and a folder (entries \"a\" and \"a/b/c\")"},
      {"D", "\"d\" would be both a file and a folder (entries \"d\" and \"d/e\")"},
      {"d/e/f", "\"d/e\" would be both a file and a folder (entries \"d/e\" and \"d/e/f\")"},
  };
  for (const auto& c : clashes)
    ExpectRefusal(Tool({"add", work / "tree.bin", c.name, work / "source"}),
                  std::string("refusing entry name \"") + c.name + "\": " + c.problem);
  EXPECT_EQ(ReadFile(work / "tree.bin"), RawArchive({{"a", "1"}, {"d/e", "2"}}));
  // D/E is the existing entry and is replaced; d/f shares the folder d, which is no clash.
  EXPECT_EQ(Tool({"add", work / "tree.bin", "D/E", work / "source"}).status, 0);
  EXPECT_EQ(Tool({"add", work / "tree.bin", "d/f", work / "source"}).status, 0);
  EXPECT_EQ(ReadFile(work / "tree.bin"), RawArchive({{"a", "1"}, {"d/e", "x"}, {"d/f", "x"}}));
  ExpectRefusal(Tool({"add", work / "r.bin", "b", work / "missing"}), "missing: no such file");
  ExpectRefusal(Tool({"add", work / "r.bin", "b", work / "folder"}), "folder: not a file");
  EXPECT_EQ(ReadFile(work / "r.bin"), RawArchive({{"a", "1"}}));

  std::vector<std::pair<std::string, std::string>> full;
  // The largest archive allowed. Adding one more is refused, while f7 replaces an entry and leaves
  // the count at 1023.
  for (int i = 0; i < 1023; ++i) full.push_back({"f" + std::to_string(i), ""});
  WriteFile(work / "full.bin", RawArchive(full));
  ExpectRefusal(Tool({"add", work / "full.bin", "one-more", work / "source"}), "full: an archive holds at most 1023");
  EXPECT_EQ(Tool({"add", work / "full.bin", "f7", work / "source"}).status, 0);

  // Replaces the whole set of permissions, which takes the owner's right to write away.
  fs::permissions(work / "r.bin", fs::perms::owner_read | fs::perms::group_read);
  ExpectRefusal(Tool({"add", work / "r.bin", "b", work / "source"}), "r.bin: cannot be written; it is left as it was");
  EXPECT_EQ(ReadFile(work / "r.bin"), RawArchive({{"a", "1"}}));
}

TEST_F(ArchiveToolTest, PackRefusesTooManyFilesAndNamesEqualInLowerCase) {
  fs::create_directories(work / "many");
  // One more than fits; taking f0 away afterwards leaves 1023, which must be packed.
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
  // Counts what the file system really holds, because the clash exists just where both files do.
  for (const auto& entry : fs::recursive_directory_iterator(work / "clash")) files += entry.is_regular_file() ? 1 : 0;
  if (files == 2) {
    ExpectRefusal(Tool({"pack", work / "clash", "-o", work / "clash.bin"}), "have the same entry name \"sub/file.txt\"");
    EXPECT_FALSE(FileExists(work / "clash.bin"));
  }

  ExpectRefusal(Tool({"pack", work / "missing", "-o", work / "x.bin"}), "missing: not a folder");
  // The output path is an existing folder, made above.
  ExpectRefusal(Tool({"pack", work / "many", "-o", work / "clash"}), "clash: is a folder");
}

} // namespace
