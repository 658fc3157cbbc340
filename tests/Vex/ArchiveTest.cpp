/*
 * Takes archive files through creation, reading, change, saving and destruction, and compares both
 * what the archive returns and the exact bytes on disk. Write changes the archive in memory; the
 * file follows at Save, or when a changed archive is destroyed, which is why many tests close an
 * archive in an inner scope before they look at the file. Bad input has two outcomes: an
 * unreadable entry reads as null and stops the write-back with a warning, while a broken header, a
 * bad index or a file that cannot be written at destruction ends the process. The last kind runs
 * in child processes.
 */
#include <Vex/Archive.h>
#include <Vex/AutoPtr.h>
#include <Vex/ProgramLog.h>

#include "support/ArchiveFile.h"
#include "support/Bytes.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace Vex;
using namespace VexTest;
namespace fs = std::filesystem;

namespace {

std::string Pattern(std::size_t size, int seed) {
  // As 7 and 251 have no common factor, the bytes repeat only after 251 places, and patterns with
  // seeds 1 and 2 differ at every position, so stale or shifted data shows.
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) % 251);
  return bytes;
}

std::string Le(uint64 value, int bytes) { return LittleEndian(value, bytes); }

const std::string kMagic = ArchiveMagic();

// The log lines from the one numbered first on.
std::vector<std::string> LogLinesFrom(uint first) {
  std::vector<std::string> lines;
  while (first < ProgramLog::GetEntries()) lines.push_back(ProgramLog::GetEntry(static_cast<int>(first++)));
  return lines;
}

void Overwrite(const std::string& path, uint64 offset, const std::string& bytes) {
  // Opening for in and out keeps the existing content; out alone would empty the file. The ASSERT
  // below leaves only this helper, and the calling test goes on.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good());
}

class ArchiveTest : public ::testing::Test {
protected:
  std::string Path() const { return dir / "resources.bin"; }
  void Make(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Nothing is saved explicitly: the file is written when the pointer destroys the archive at
    // the end of this function.
    AutoPtr<Archive> archive(Archive::Open(Path()));
    for (const auto& entry : entries) EXPECT_TRUE(archive->Write(entry.first, ToBytes(entry.second)));
  }
  std::string ReadEntry(Archive& archive, const std::string& name) {
    AutoPtr<Array<uchar>> bytes(archive.Read(name));
    return ToText(bytes.Get());
  }

  // Tests hold their archives in local variables, which are destroyed, and may write back, before
  // this member goes.
  TempDir dir;
};

TEST_F(ArchiveTest, MissingEmptyAndFolderArchivesHaveNoEntries) {
  WriteFile(dir / "empty.bin", kMagic + Le(0, 4));
  // Two bytes are less than a header and count as an empty archive, whereas a whole header with
  // the wrong magic ends the process.
  WriteFile(dir / "short.bin", std::string("\x27\x7E", 2));
  fs::create_directory(dir / "folder");
  for (const std::string& path : {dir / "empty.bin", dir / "short.bin", dir / "missing.bin", dir / "folder"}) {
    AutoPtr<Archive> archive(Archive::Open(path));
    EXPECT_EQ(archive->GetFileCount(), 0) << path;
    EXPECT_FALSE(archive->HasFile("anything"));
    EXPECT_EQ(archive->Read("anything"), nullptr);
  }
  EXPECT_FALSE(FileExists(dir / "missing.bin"));
}

TEST_F(ArchiveTest, WritesTheDocumentedLayout) {
  Make({{"Shaders/A.jsl", "xyz"}, {"empty", ""}, {"b", "\x01\x02"}});
  // A directory entry takes its name plus 13 bytes: a zero, 8 for the offset and 4 for the size.
  // The data therefore starts at 8 + 26 + 18 + 14 = 66. The empty entry takes no room, so it
  // shares offset 69 with "b". Scrambling starts again at position 0 for each entry.
  const std::string expected = kMagic + Le(3, 4) +                    //
                               "shaders/a.jsl" + std::string(1, '\0') + Le(66, 8) + Le(3, 4) +  //
                               "empty" + std::string(1, '\0') + Le(69, 8) + Le(0, 4) +          //
                               "b" + std::string(1, '\0') + Le(69, 8) + Le(2, 4) +              //
                               Scrambled("xyz") + Scrambled("\x01\x02");
  EXPECT_EQ(ReadFile(Path()), expected);
  // Ties the helper to the same bytes, as later tests use it for the expected file.
  EXPECT_EQ(RawArchive({{"shaders/a.jsl", "xyz"}, {"empty", ""}, {"b", "\x01\x02"}}), expected);
}

TEST(ArchiveScramble, IsTheDocumentedPositionFunction) {
  // docs/archive-format.md: k(p) = ((p + 1) * 2654435761 mod 2^32) >> 24
  EXPECT_EQ(ArchiveScramble(0), 0x9E);
  // For p = 1 the product is 2 * 0x9E3779B1 = 0x13C6EF362; modulo 2^32 that is 0x3C6EF362, with
  // top byte 0x3C.
  EXPECT_EQ(ArchiveScramble(1), 0x3C);
  EXPECT_EQ(ArchiveScramble(2), 0xDA);
  for (uint64 p : {uint64(3), uint64(255), uint64(65536), uint64(2000000), uint64(0xFFFFFFFEu)})
    EXPECT_EQ(ArchiveScramble(p), static_cast<uchar>((static_cast<std::uint32_t>(p + 1) * 2654435761u) >> 24)) << p;
}

TEST_F(ArchiveTest, NamesMatchInAnyLetterCase) {
  WriteFile(Path(), RawArchive({{"Fonts/Menus.TTF", "font"}, {"shaders/x.jsl", "x"}}));
  AutoPtr<Archive> archive(Archive::Open(Path()));
  ASSERT_EQ(archive->GetFileCount(), 2);
  // Names are turned to lower case on opening, so the capitals in the file are gone here.
  EXPECT_EQ(archive->GetFileName(0), "fonts/menus.ttf");
  EXPECT_EQ(archive->GetFileName(1), "shaders/x.jsl");
  EXPECT_EQ(archive->GetFileSize(0), 4u);
  for (const char* name : {"fonts/menus.ttf", "FONTS/MENUS.TTF", "Fonts/Menus.TTF"}) {
    EXPECT_TRUE(archive->HasFile(name)) << name;
    EXPECT_EQ(ReadEntry(*archive, name), "font");
  }
  EXPECT_FALSE(archive->HasFile("fonts/menus"));
}

TEST_F(ArchiveTest, OnlyEntriesUpToTheLimitStayCached) {
  struct Case {
    std::string name;
    std::size_t size;
    bool cached;
  };
  // The largest size that is cached is 1048575 bytes; one more and every read goes to the file.
  const Case cases[] = {{"small", 1000, true},
                        {"limit", 1048575, true},
                        {"above", 1048576, false},
                        {"big", 2000000, false}};
  std::vector<std::pair<std::string, std::string>> entries;
  for (const Case& c : cases) entries.push_back({c.name, Pattern(c.size, 1)});
  Make(entries);

  AutoPtr<Archive> archive(Archive::Open(Path()));
  for (const Case& c : cases) EXPECT_EQ(ReadEntry(*archive, c.name), Pattern(c.size, 1)) << c.name;

  // Change the bytes in the file under the open archive: entries that were
  // cached come from memory, the others are read from the file again.
  uint64 offset = 8;
  // Adds up the directory: names of 18 bytes and 4 * 13 make 70, so the first data byte is at 78.
  // The new patterns have the old sizes, so the offsets the open archive holds stay right.
  for (const Case& c : cases) offset += c.name.size() + 13;
  for (const Case& c : cases) {
    Overwrite(Path(), offset, Scrambled(Pattern(c.size, 2)));
    offset += c.size;
  }
  for (const Case& c : cases)
    EXPECT_EQ(ReadEntry(*archive, c.name), Pattern(c.size, c.cached ? 1 : 2)) << c.name;
}

TEST_F(ArchiveTest, WriteBackAddsNewEntriesLastAndCarriesEveryOtherEntry) {
  const std::string big = Pattern(2000000, 3), small = Pattern(1000, 4), other = Pattern(5000, 5);
  Make({{"big", big}, {"small", small}, {"other", other}});
  {
    AutoPtr<Archive> archive(Archive::Open(Path()));
    // "small" read and cached, "big" read but not cached, "other" never read.
    EXPECT_EQ(ReadEntry(*archive, "small"), small);
    EXPECT_EQ(ReadEntry(*archive, "big"), big);
    EXPECT_TRUE(archive->Write("New/Entry.txt", ToBytes("fresh")));
    EXPECT_TRUE(archive->HasFile("new/entry.txt"));
    EXPECT_EQ(ReadEntry(*archive, "new/entry.txt"), "fresh");
  }
  // The write-back had to fetch "big" and "other" from the old file, since neither was in memory.
  // The new name is stored in lower case.
  EXPECT_EQ(ReadFile(Path()), RawArchive({{"big", big}, {"small", small}, {"other", other}, {"new/entry.txt", "fresh"}}));

  {
    AutoPtr<Archive> archive(Archive::Open(Path()));
    // Replaces the entry in its place, whatever the letter case, so "small" keeps index 1 and the
    // count stays 4.
    EXPECT_TRUE(archive->Write("SMALL", ToBytes("replaced")));
  }
  AutoPtr<Archive> archive(Archive::Open(Path()));
  ASSERT_EQ(archive->GetFileCount(), 4);
  EXPECT_EQ(archive->GetFileName(1), "small");
  EXPECT_EQ(ReadEntry(*archive, "small"), "replaced");
  EXPECT_EQ(ReadEntry(*archive, "big"), big);
  EXPECT_EQ(ReadEntry(*archive, "other"), other);
  EXPECT_EQ(ReadEntry(*archive, "new/entry.txt"), "fresh");
}

TEST_F(ArchiveTest, AnArchiveThatWasOnlyReadIsNotRewritten) {
  Make({{"a", "1"}});
  const fs::file_time_type before = fs::last_write_time(Path());
  // Set back an hour, so that a rewrite shows even where file times are coarse.
  fs::last_write_time(Path(), before - std::chrono::hours(1));
  {
    AutoPtr<Archive> archive(Archive::Open(Path()));
    EXPECT_EQ(ReadEntry(*archive, "a"), "1");
  }
  EXPECT_EQ(fs::last_write_time(Path()), before - std::chrono::hours(1));
}

TEST_F(ArchiveTest, SaveWritesNowAndTheArchiveStaysUsable) {
  // Too large for the cache, so the read after Save must come from the new file. A second
  // directory entry moves the data of "a" from 22 to 36; an archive still using the old offset
  // would return wrong bytes.
  Make({{"a", Pattern(1100000, 6)}});
  AutoPtr<Archive> archive(Archive::Open(Path()));
  archive->Write("b", ToBytes("two"));
  EXPECT_TRUE(archive->Save());
  EXPECT_EQ(ReadFile(Path()), RawArchive({{"a", Pattern(1100000, 6)}, {"b", "two"}}));
  EXPECT_EQ(ReadEntry(*archive, "a"), Pattern(1100000, 6));
  EXPECT_EQ(ReadEntry(*archive, "b"), "two");
}

TEST_F(ArchiveTest, SaveToAnUnwritableFileFailsAndKeepsTheOldFile) {
  // "a" is larger than the cache keeps: the failed save read it to write it
  // and must not keep it in memory afterwards.
  const std::string large = Pattern(kArchiveCacheLimit + 1, 7);
  Make({{"a", large}});
  const std::string old = ReadFile(Path());
  // The superuser may write in spite of these bits, so the test needs an ordinary account.
  fs::permissions(Path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  AutoPtr<Archive> archive(Archive::Open(Path()));
  archive->Write("b", ToBytes("2"));
  EXPECT_FALSE(archive->Save());
  EXPECT_EQ(ReadFile(Path()), old);
  ::testing::internal::CaptureStdout();
  // Offset 22 is 8 + 14, the place in the old file. A failed save must not leave the offset meant
  // for the new file, 36, or the read below would fail.
  archive->Print();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("a @ 22 (not cached @ 1048576)"), std::string::npos) << out;
  EXPECT_EQ(ReadEntry(*archive, "a"), large);
  // Let it go without the write-back that would end the process.
  fs::permissions(Path(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(archive->Save());
}

TEST_F(ArchiveTest, DamagedFilesNeverReadOutsideThemselves) {
  // A directory cut short keeps the entries read whole.
  const std::string whole = RawArchive({{"first", "1111"}, {"second", "22"}});
  // The cuts fall in the first name, in the first offset, right after the first entry and in the
  // second offset. The header says 2 each time, but only an entry with name, offset and size
  // complete is counted.
  for (std::size_t cut : {std::size_t(8 + 3), std::size_t(8 + 6 + 4), std::size_t(8 + 18), std::size_t(8 + 18 + 9)}) {
    WriteFile(Path(), whole.substr(0, cut));
    AutoPtr<Archive> archive(Archive::Open(Path()));
    EXPECT_EQ(archive->GetFileCount(), cut >= 8 + 18 ? 1 : 0) << cut;
  }

  // Entries past the end, cut short, or of an impossible size read as null;
  // an empty entry may stand at the very end, not one byte beyond it.
  std::string file = kMagic + Le(6, 4);
  // The six entries end at 92 and the file at 95. "e" at 95 is allowed and "f" at 96 is not. For
  // "d", 92 + 0xFFFFFFFF would wrap to 91 in 32 bits and seem to fit, so the range check must not
  // overflow.
  const uint64 data = 8 + 6 * (1 + 13);
  file += "a" + std::string(1, '\0') + Le(data, 8) + Le(3, 4);             // whole
  file += "b" + std::string(1, '\0') + Le(data + 1, 8) + Le(10, 4);        // runs past the end
  file += "c" + std::string(1, '\0') + Le(1u << 30, 8) + Le(1, 4);         // starts past the end
  file += "d" + std::string(1, '\0') + Le(data, 8) + Le(0xFFFFFFFFu, 4);   // larger than the file
  file += "e" + std::string(1, '\0') + Le(data + 3, 8) + Le(0, 4);         // empty, at the end
  file += "f" + std::string(1, '\0') + Le(data + 4, 8) + Le(0, 4);         // empty, one byte past it
  file += Scrambled("abc");
  WriteFile(Path(), file);
  AutoPtr<Archive> archive(Archive::Open(Path()));
  ASSERT_EQ(archive->GetFileCount(), 6);
  EXPECT_EQ(ReadEntry(*archive, "a"), "abc");
  AutoPtr<Array<uchar>> atTheEnd(archive->Read("e"));
  ASSERT_NE(atTheEnd.Get(), nullptr);
  // An empty entry is an array of size 0, which callers can tell from the null of an unreadable
  // one.
  EXPECT_EQ(atTheEnd->size, 0u);
  for (const char* name : {"b", "c", "d", "f"}) EXPECT_EQ(archive->Read(name), nullptr) << name;
}

TEST_F(ArchiveTest, WriteBackOfADamagedArchiveFailsAndKeepsTheOldFile) {
  // Entry "b" cannot be read: writing the archive back would lose its bytes,
  // so neither Save nor the write-back at destruction writes anything.
  struct Case {
    const char* damage;
    uint64 offset;
    uint size;
  };
  const uint64 data = 8 + 2 * (1 + 13);
  const Case cases[] = {{"runs past the end", data + 2, 50},
                        {"starts past the end", uint64(1) << 30, 1},
                        {"larger than the file", data, 0xFFFFFFFFu}};
  const std::string warning =
      "[Warning] Archive entry <b> of <" + Path() + "> cannot be read; the archive is not written back and the old file is kept";
  for (const Case& c : cases) {
    std::string file = kMagic + Le(2, 4);
    file += "a" + std::string(1, '\0') + Le(data, 8) + Le(2, 4);
    file += "b" + std::string(1, '\0') + Le(c.offset, 8) + Le(c.size, 4);
    file += Scrambled("ok") + Scrambled("short");
    for (bool save : {true, false}) {
      WriteFile(Path(), file);
      // The log keeps growing over the cases, so only lines from here on belong to this run.
      const uint logged = ProgramLog::GetEntries();
      {
        AutoPtr<Archive> archive(Archive::Open(Path()));
        // Without a change the archive would not be written back at all, and the destruction would
        // have nothing to refuse.
        archive->Write("c", ToBytes("new"));
        if (save) {
          EXPECT_FALSE(archive->Save()) << c.damage;
          EXPECT_EQ(ReadFile(Path()), file) << c.damage;
          // Nothing is lost in memory either.
          EXPECT_EQ(ReadEntry(*archive, "a"), "ok") << c.damage;
          EXPECT_EQ(ReadEntry(*archive, "c"), "new") << c.damage;
        }
      }
      EXPECT_EQ(ReadFile(Path()), file) << c.damage << (save ? ", saved" : ", destroyed");
      // Save and the destruction after it warn once each.
      EXPECT_EQ(LogLinesFrom(logged), std::vector<std::string>(save ? 2 : 1, warning)) << c.damage;
    }

    // Once the entry is written anew, nothing unreadable is left to lose.
    {
      AutoPtr<Archive> archive(Archive::Open(Path()));
      // The damaged bytes of "b" are no longer needed, so just "a" is fetched from the old file.
      archive->Write("B", ToBytes("fixed"));
      EXPECT_TRUE(archive->Save()) << c.damage;
    }
    EXPECT_EQ(ReadFile(Path()), RawArchive({{"a", "ok"}, {"b", "fixed"}})) << c.damage;
  }
}

TEST_F(ArchiveTest, PrintListsTheEntries) {
  Make({{"a.txt", "12"}, {"b", "345"}});
  AutoPtr<Archive> archive(Archive::Open(Path()));
  EXPECT_EQ(ReadEntry(*archive, "b"), "345");
  ::testing::internal::CaptureStdout();
  const int count = archive->Print();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(count, 2);
  // The data starts at 8 + 18 + 14 = 40. Only "b" has been read, so only it is cached; the last
  // number is the entry's size.
  EXPECT_EQ(out, "2 files:\n\t[0] : a.txt @ 40 (not cached @ 2)\n\t[1] : b @ 42 (cached @ 3)\n");
}

TEST_F(ArchiveTest, SaveDropsLargeEntriesFromMemoryAndKeepsSmallOnes) {
  Make({{"a", "1"}});
  AutoPtr<Archive> archive(Archive::Open(Path()));
  const std::string big = Pattern(kArchiveCacheLimit + 1, 6);
  ASSERT_TRUE(archive->Write("big", ToBytes(big)));
  ASSERT_TRUE(archive->Write("small", ToBytes("tiny")));
  ASSERT_TRUE(archive->Save());
  ::testing::internal::CaptureStdout();
  archive->Print();
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The directory ends at 8 + 14 + 16 + 18 = 56, and "a" takes one byte, so "big" is at 57 and
  // "small" at 57 + 1048576 = 1048633. Both were in memory until Save, but "big" is over the limit
  // and is read from its new place below.
  EXPECT_NE(out.find("big @ 57 (not cached @ 1048576)"), std::string::npos) << out;
  EXPECT_NE(out.find("small @ 1048633 (cached @ 4)"), std::string::npos) << out;
  EXPECT_EQ(ReadEntry(*archive, "big"), big);
}

TEST(ArchiveAssertions, BrokenFilesAndIndicesEndTheProcess) {
  TempDir dir;
  // The length is given because a plain C string would end at the first zero and leave half a
  // header.
  WriteFile(dir / "magic.bin", std::string("RIFF\0\0\0\0", 8));
  WriteFile(dir / "1024.bin", kMagic + Le(1024, 4));
  // The count is read as signed, so these four bytes are -1 and fail the lower bound.
  WriteFile(dir / "negative.bin", kMagic + Le(0xFFFFFFFFu, 4));
  WriteFile(dir / "one.bin", RawArchive({{"a", "1"}}));
  WriteFile(dir / "locked.bin", RawArchive({{"a", "1"}}));
  fs::permissions(dir / "locked.bin", fs::perms::owner_read);
  struct Case {
    std::vector<std::string> arguments;
    const char* line;
    const char* statement;
  };
  // The line and statement are compared as text and must match what the assertion reports. Index
  // -1 fails the same single comparison as 1, since it is taken as unsigned and becomes huge.
  const Case cases[] = {
      {{"archive-open", dir / "magic.bin"}, "152", "magic == kArchiveMagic"},
      {{"archive-open", dir / "1024.bin"}, "158", "fileCount >= 0 && fileCount < 1024"},
      {{"archive-open", dir / "negative.bin"}, "158", "fileCount >= 0 && fileCount < 1024"},
      {{"archive-name", dir / "one.bin", "1"}, "111", "index < files.size()"},
      {{"archive-name", dir / "one.bin", "-1"}, "111", "index < files.size()"},
      {{"archive-size", dir / "one.bin", "1"}, "111", "index < files.size()"},
      {{"archive-size", dir / "one.bin", "-1"}, "111", "index < files.size()"},
      {{"archive-write", dir / "locked.bin", "b", "2"}, "46", "writeFile"},
  };
  for (const Case& c : cases) {
    // A home of its own for each child; it must live until the report in it has been read.
    SandboxHome home;
    std::vector<std::string> argv = {HelperPath("storage_probe")};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    ChildResult run = RunChild(argv, home.Options());
    EXPECT_EQ(run.status, 3) << c.arguments[0] << " " << c.arguments[1] << run.out;
    const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
    EXPECT_NE(report.find(std::string(" Line : ") + c.line + "\n File : src/engine/Vex/Archive\n Statement : " +
                          c.statement + "\n"),
              std::string::npos)
        << c.arguments[1] << report;
  }
  EXPECT_EQ(ReadFile(dir / "locked.bin"), RawArchive({{"a", "1"}}));

  // The largest count that is allowed opens (and finds the directory short).
  WriteFile(dir / "1023.bin", kMagic + Le(1023, 4));
  // The temporary home lasts to the end of this statement, by which time the child has finished.
  ChildResult run = RunChild({HelperPath("storage_probe"), "archive-open", dir / "1023.bin"}, SandboxHome().Options());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "entries 0\n");
}

} // namespace
