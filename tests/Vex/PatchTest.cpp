#include <Vex/DiffImpl.h>
#include <Vex/Location.h>
#include <Vex/Patch.h>
#include <Vex/PatchImpl.h>
#include <Vex/ProgramLog.h>
#include <Vex/Serializer.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

Array<uchar> ToArray(const std::string& bytes) {
  return Array<uchar>(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()));
}

std::string ToString(const Array<uchar>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data), bytes.size);
}

// The log lines written since the object was made.
class LogWatch {
public:
  LogWatch() : start(ProgramLog::GetEntries()) {}
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (uint i = start; i < ProgramLog::GetEntries(); ++i) lines.push_back(ProgramLog::GetEntry(static_cast<int>(i)));
    return lines;
  }

private:
  uint start;
};

// A file location whose writes succeed only while its shared budget lasts,
// standing in for a file that becomes unwritable (which no file is for root).
class LimitedWriteLocation : public Location {
public:
  LimitedWriteLocation(const std::string& path, std::shared_ptr<int> writesLeft)
      : file(path), writesLeft(std::move(writesLeft)) {}
  uint GetSerializationID() const override { return file.GetSerializationID(); }
  void OnSerialize(Serializer& serializer) override { file.OnSerialize(serializer); }
  Location* Clone() const override { return new LimitedWriteLocation(*this); }
  bool Exists() const override { return file.Exists(); }
  Array<uchar>* Read() const override { return file.Read(); }
  std::string ToString() const override { return file.ToString(); }
  bool Write(const Array<uchar>& bytes) const override {
    if (*writesLeft <= 0) return false;
    --*writesLeft;
    return file.Write(bytes);
  }

private:
  LocationFile file;
  std::shared_ptr<int> writesLeft;
};

// A folder of files and a patch that turns each from its old into its new bytes.
class PatchFixture : public ::testing::Test {
protected:
  std::string Path(const std::string& name) const { return dir / name; }
  std::string Contents(const std::string& name) const { return ReadFile(Path(name)); }

  // Writes the old bytes (unless empty: the file is missing) and adds the entry.
  void AddFile(Patch& patch, const std::string& name, const std::string& oldBytes, const std::string& newBytes) {
    if (!oldBytes.empty()) WriteFile(Path(name), oldBytes);
    patch.Add(LocationFile(Path(name)), LocationMemory(ToArray(newBytes)));
  }

  TempDir dir;
};

// Four files, as a release changes them: one rewritten in place, one grown,
// one shrunk, one with a run inserted.
struct Release {
  std::vector<std::string> names = {"a.exe", "b.exe", "c.dll", "d.bin"};
  std::vector<std::string> oldBytes, newBytes;
  Release() {
    for (unsigned i = 0; i < 4; ++i) oldBytes.push_back(RandomBytes(3000 + 500 * i, 10 + i));
    newBytes = oldBytes;
    newBytes[0].replace(1000, 200, RandomBytes(200, 20));
    newBytes[1] += RandomBytes(700, 21);
    newBytes[2].erase(500, 900);
    newBytes[3].insert(2000, RandomBytes(300, 23));
  }
};

TEST_F(PatchFixture, AnEmptyPatchAppliesAndTouchesNothing) {
  AutoPtr<Patch> patch(CreatePatch());
  WriteFile(Path("game.exe"), "unchanged");
  LogWatch log;
  EXPECT_TRUE(patch->Apply());
  EXPECT_EQ(Contents("game.exe"), "unchanged");
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PatchFixture, AppliesEveryEntryInOrder) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  for (int i = 0; i < 4; ++i) AddFile(*patch, release.names[i], release.oldBytes[i], release.newBytes[i]);
  LogWatch log;
  EXPECT_TRUE(patch->Apply());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Contents(release.names[i]) == release.newBytes[i]) << release.names[i];
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PatchFixture, AFirstEntryFailingRestoresNothing) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  for (int i = 0; i < 2; ++i) AddFile(*patch, release.names[i], release.oldBytes[i], release.newBytes[i]);
  WriteFile(Path("a.exe"), release.oldBytes[0] + "!");
  LogWatch log;
  EXPECT_FALSE(patch->Apply());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[Error] Source [File: " + Path("a.exe") + "] not found",
                                                   "[Warning] Patch application failed, attempting to restore"}));
  EXPECT_TRUE(Contents("a.exe") == release.oldBytes[0] + "!");
  EXPECT_TRUE(Contents("b.exe") == release.oldBytes[1]);
}

TEST_F(PatchFixture, AThirdOfFourFailingRestoresTheFirstTwoExactly) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  for (int i = 0; i < 4; ++i) AddFile(*patch, release.names[i], release.oldBytes[i], release.newBytes[i]);
  const std::string damaged = release.oldBytes[2].substr(1);
  WriteFile(Path("c.dll"), damaged);
  LogWatch log;
  EXPECT_FALSE(patch->Apply());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "[Error] Source [File: " + Path("c.dll") + "] not found",
                             "[Warning] Patch application failed, attempting to restore",
                             "[Warning] Successfully restored [File: " + Path("a.exe") + "]",
                             "[Warning] Successfully restored [File: " + Path("b.exe") + "]",
                         }));
  EXPECT_TRUE(Contents("a.exe") == release.oldBytes[0]);
  EXPECT_TRUE(Contents("b.exe") == release.oldBytes[1]);
  EXPECT_TRUE(Contents("c.dll") == damaged);
  EXPECT_TRUE(Contents("d.bin") == release.oldBytes[3]);
}

TEST_F(PatchFixture, AFileThatCannotBeWrittenFailsTheEntryAndTheOthersAreRestored) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  AddFile(*patch, "a.exe", release.oldBytes[0], release.newBytes[0]);
  WriteFile(Path("b.exe"), release.oldBytes[1]);
  patch->Add(LimitedWriteLocation(Path("b.exe"), std::make_shared<int>(0)), LocationMemory(ToArray(release.newBytes[1])));
  AddFile(*patch, "c.dll", release.oldBytes[2], release.newBytes[2]);
  LogWatch log;
  EXPECT_FALSE(patch->Apply());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "[Warning] Patch application failed, attempting to restore",
                             "[Warning] Successfully restored [File: " + Path("a.exe") + "]",
                         }));
  EXPECT_TRUE(Contents("a.exe") == release.oldBytes[0]);
  EXPECT_TRUE(Contents("b.exe") == release.oldBytes[1]);
  EXPECT_TRUE(Contents("c.dll") == release.oldBytes[2]);
}

TEST_F(PatchFixture, AFileThatCannotBeRestoredIsReported) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  // The first file takes its patched bytes and then refuses the restore.
  WriteFile(Path("a.exe"), release.oldBytes[0]);
  patch->Add(LimitedWriteLocation(Path("a.exe"), std::make_shared<int>(1)), LocationMemory(ToArray(release.newBytes[0])));
  AddFile(*patch, "b.exe", release.oldBytes[1], release.newBytes[1]);
  AddFile(*patch, "c.dll", release.oldBytes[2], release.newBytes[2]);
  WriteFile(Path("c.dll"), "changed by hand");
  LogWatch log;
  EXPECT_FALSE(patch->Apply());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "[Error] Source [File: " + Path("c.dll") + "] not found",
                             "[Warning] Patch application failed, attempting to restore",
                             "[Warning] Failed to restore file [File: " + Path("a.exe") + "]",
                             "[Warning] Successfully restored [File: " + Path("b.exe") + "]",
                         }));
  EXPECT_TRUE(Contents("a.exe") == release.newBytes[0]);
  EXPECT_TRUE(Contents("b.exe") == release.oldBytes[1]);
}

TEST_F(PatchFixture, AnEntryForANewFileCreatesItOnceOnly) {
  AutoPtr<Patch> patch(CreatePatch());
  AddFile(*patch, "new.dat", "", "created by the patch");
  {
    LogWatch log;
    EXPECT_TRUE(patch->Apply());
    // The backup of a file that is not there yet is the only complaint.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"[Warning] Failed to open file <" + Path("new.dat") + "> for reading"});
    EXPECT_EQ(Contents("new.dat"), "created by the patch");
  }
  LogWatch log;
  EXPECT_FALSE(patch->Apply());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[Error] Source [File: " + Path("new.dat") + "] not found",
                                                   "[Warning] Patch application failed, attempting to restore"}));
  EXPECT_EQ(Contents("new.dat"), "created by the patch");
}

TEST_F(PatchFixture, AnEarlierNewFileKeepsTheFileThePatchCreated) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  AddFile(*patch, "new.dat", "", "created");
  AddFile(*patch, "b.exe", release.oldBytes[1], release.newBytes[1]);
  WriteFile(Path("b.exe"), "other");
  EXPECT_FALSE(patch->Apply());
  EXPECT_EQ(Contents("new.dat"), "created");
}

TEST_F(PatchFixture, ApplyingTwiceRewritesSameLengthFilesThenRestoresThem) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  // The first file keeps its length, the second grows.
  AddFile(*patch, "a.exe", release.oldBytes[0], release.newBytes[0]);
  AddFile(*patch, "b.exe", release.oldBytes[1], release.newBytes[1]);
  ASSERT_TRUE(patch->Apply());
  LogWatch log;
  EXPECT_FALSE(patch->Apply());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "[Error] Source [File: " + Path("b.exe") + "] not found",
                             "[Warning] Patch application failed, attempting to restore",
                             "[Warning] Successfully restored [File: " + Path("a.exe") + "]",
                         }));
  EXPECT_TRUE(Contents("a.exe") == release.newBytes[0]);
  EXPECT_TRUE(Contents("b.exe") == release.newBytes[1]);
}

TEST_F(PatchFixture, AMissingNewVersionIsABrokenInvariant) {
  AutoPtr<Patch> patch(CreatePatch());
  EXPECT_EXIT(patch->Add(LocationFile(Path("old")), LocationFile(Path("missing"))), ::testing::ExitedWithCode(3),
              "Veldra Engine Error");
}

// The blocks of a diff as text, to compare two diffs.
std::string Describe(const Diff& diff) {
  const DiffImpl& impl = static_cast<const DiffImpl&>(diff);
  std::string text = std::to_string(impl.sourceSize) + "->" + std::to_string(impl.targetSize) + ":";
  for (const DiffBlock* block : impl.blocks) {
    if (const DirectBlock* direct = dynamic_cast<const DirectBlock*>(block))
      text += " D" + std::string(direct->bytes.begin(), direct->bytes.end());
    else if (const IndirectBlock* indirect = dynamic_cast<const IndirectBlock*>(block))
      text += " I" + std::to_string(indirect->offset) + "+" + std::to_string(indirect->length);
    else
      text += " ?";
  }
  return text;
}

TEST_F(PatchFixture, SavingAndLoadingKeepsTheEntriesAndTheirBlocks) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  for (int i = 0; i < 4; ++i) AddFile(*patch, release.names[i], release.oldBytes[i], release.newBytes[i]);
  AddFile(*patch, "new.dat", "", "created by the patch");

  LocationMemory stream;
  SaveObject(patch, stream, 0);
  AutoPtr<Patch> loaded;
  ASSERT_TRUE(LoadObject(loaded, stream, 0));
  ASSERT_TRUE(loaded);

  const PatchImpl& before = static_cast<const PatchImpl&>(*patch);
  const PatchImpl& after = static_cast<const PatchImpl&>(*loaded);
  ASSERT_EQ(after.entries.size(), before.entries.size());
  for (std::size_t i = 0; i < before.entries.size(); ++i) {
    EXPECT_EQ(after.entries[i].location->ToString(), before.entries[i].location->ToString());
    EXPECT_EQ(after.entries[i].location->GetSerializationID(), 0u);
    EXPECT_EQ(Describe(*after.entries[i].diff), Describe(*before.entries[i].diff)) << i;
  }
  // And the loaded patch does the same work.
  EXPECT_TRUE(loaded->Apply());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Contents(release.names[i]) == release.newBytes[i]);
}

TEST(PatchStream, ObjectIdsRunAcrossTheWholeStream) {
  // Two entries whose diffs are known: the first file differs from its old
  // version in its last 5 bytes, the second is new.
  const std::string old = RandomBytes(100, 7);
  std::string changed = old;
  changed.replace(95, 5, "12345");
  AutoPtr<Patch> patch(CreatePatch());
  PatchImpl& impl = static_cast<PatchImpl&>(*patch);
  impl.entries.emplace_back();
  impl.entries.back().location = new LocationFile("VeldraCo.dll");
  impl.entries.back().diff = CreateDiff(ToArray(old), ToArray(changed), 16);
  impl.entries.emplace_back();
  impl.entries.back().location = new LocationFile("new.txt");
  impl.entries.back().diff = CreateDiff(Array<uchar>(), ToArray("hello"), 16);

  LocationMemory stream;
  SaveObject(patch, stream, 0);
  AutoPtr<Array<uchar>> bytes(stream.Read());
  using namespace std::string_literals;
  const std::string expected = "\0\0\0\0"s +              // version 0
                               "\x02\x02"s +                 // the patch (id 2), 2 entries
                               "\x03\x00\x0C"s + "VeldraCo.dll" + // location id 3, a file, its path
                               "\x04\x02"s +                 // its diff (id 4), 2 blocks
                               "\x05\x01\x00\x5F"s +         // block 5: copy 95 bytes from 0
                               "\x06\x00\x05"s + "12345" +    // block 6: 5 literal bytes
                               "\x64\x64"s +                 // source and target sizes
                               "\x07\x00\x07"s + "new.txt" +  // location id 7, a file
                               "\x08\x01\x09\x00\x05"s + "hello" + // diff 8, block 9
                               "\x00\x05"s;                  // sizes
  ASSERT_GE(bytes->size, expected.size());
  EXPECT_EQ(ToString(*bytes).substr(0, expected.size()), expected);
  // The rest of the saver's buffer carries nothing.
  EXPECT_EQ(ToString(*bytes).substr(expected.size()), std::string(bytes->size - expected.size(), '\0'));
  EXPECT_EQ(bytes->size, 64u);
}

TEST(PatchStream, ACountLargerThanTheStreamEndsTheLoadInvalid) {
  // Version 0, a new patch claiming 200 entries, and nothing after them.
  LocationMemory stream(ToArray(std::string("\0\0\0\0\x02\xC8", 6)));
  AutoPtr<Patch> patch;
  EXPECT_FALSE(LoadObject(patch, stream, 0));
}

} // namespace
