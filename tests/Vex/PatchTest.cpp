/*
 * Tests how a patch is built, saved, loaded and applied to files in a temporary working directory.
 * The usual path is AddFile, which writes an old file and has the patch record its diff and
 * digests, then a change to the folder, then Apply, then a comparison of files and log lines. A
 * failed entry makes Apply return false and write back the files it changed in that run, and many
 * tests pin down that order and its exact log. The stream tests fill PatchImpl's entries by hand
 * or write raw bytes, to reach states that Add would not produce.
 */
#include <Vex/DiffImpl.h>
#include <Vex/Location.h>
#include <Vex/Patch.h>
#include <Vex/PatchDigests.h>
#include <Vex/PatchImpl.h>
#include <Vex/ProgramLog.h>
#include <Vex/Serializer.h>

#include "PatchFixture.h"

#include "support/Bytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

// With no entries Apply succeeds, leaves unrelated files alone and logs nothing.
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
  // AddFile has to write the old file before the entry is added, because Add takes the diff and
  // the old digest from the file as it is at that moment.
  for (int i = 0; i < 4; ++i) AddFile(*patch, release.names[i], release.oldBytes[i], release.newBytes[i]);
  LogWatch log;
  EXPECT_TRUE(patch->Apply());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Contents(release.names[i]) == release.newBytes[i]) << release.names[i];
  // A clean run is silent, so log lines in the other tests stand for something out of the
  // ordinary.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PatchFixture, AFirstEntryFailingRestoresNothing) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  for (int i = 0; i < 2; ++i) AddFile(*patch, release.names[i], release.oldBytes[i], release.newBytes[i]);
  // One extra byte makes the length 3001 instead of 3000. The entry fails before its file is
  // written, and as no earlier entry ran, nothing is restored.
  WriteFile(Path("a.exe"), release.oldBytes[0] + "!");
  LogWatch log;
  EXPECT_FALSE(patch->Apply());
  // The log says "not found" for a file of the wrong length too, not just for one that is missing.
  // The restore is announced even when there is nothing to write back.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[Error] Source [File: " + Path("a.exe") + "] not found",
                                                   "[Warning] Patch application failed, attempting to restore"}));
  EXPECT_TRUE(Contents("a.exe") == release.oldBytes[0] + "!");
  EXPECT_TRUE(Contents("b.exe") == release.oldBytes[1]);
}

TEST_F(PatchFixture, AThirdOfFourFailingRestoresTheFirstTwoExactly) {
  Release release;
  std::string edited = release.oldBytes[2];
  // Flipping one bit guarantees a different byte while the length stays at 4000, so the digest is
  // the one thing that can reject this file.
  edited[1234] = static_cast<char>(edited[1234] ^ 0x40);
  // Another length or a missing file fails with or without digests; the same
  // length with other content only with them (edited by hand, say).
  struct Damage {
    const char* what;
    std::optional<std::string> bytes;  // nullopt: the file is missing
    bool digests;
    std::vector<std::string> lines;    // logged before the restore
  };
  const std::string notFound = "[Error] Source [File: " + Path("c.dll") + "] not found";
  const std::string cannotOpen = "[Warning] Failed to open file <" + Path("c.dll") + "> for reading";
  const Damage damages[] = {
      {"another length", release.oldBytes[2].substr(1), true, {notFound}},
      {"another length, without digests", release.oldBytes[2].substr(1), false, {notFound}},
      {"edited", edited, true, {"[Error] Source [File: " + Path("c.dll") + "] has unexpected content"}},
      {"missing", std::nullopt, true, {cannotOpen, notFound}},
      {"missing, without digests", std::nullopt, false, {cannotOpen, notFound}},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    AutoPtr<Patch> patch(CreatePatch());
    // The patch must be built while c.dll still has its old bytes. Damaging the file first would
    // record the damaged bytes as the old version.
    for (int i = 0; i < 4; ++i) AddFile(*patch, release.names[i], release.oldBytes[i], release.newBytes[i]);
    // Without digests the length is the sole test of the old file, which is why "edited" has no
    // counterpart without them.
    if (!damage.digests) DropDigests(*patch);
    std::filesystem::remove(dir / "c.dll");
    if (damage.bytes) WriteFile(Path("c.dll"), *damage.bytes);
    LogWatch log;
    EXPECT_FALSE(patch->Apply());
    // The log order is fixed: first what went wrong with the entry, then the restore notice, then
    // the restored files in the order of their entries.
    std::vector<std::string> expected = damage.lines;
    expected.insert(expected.end(), {"[Warning] Patch application failed, attempting to restore",
                                     "[Warning] Successfully restored [File: " + Path("a.exe") + "]",
                                     "[Warning] Successfully restored [File: " + Path("b.exe") + "]"});
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_TRUE(Contents("a.exe") == release.oldBytes[0]);
    EXPECT_TRUE(Contents("b.exe") == release.oldBytes[1]);
    // The file that failed is left just as it was found: its wrong bytes stay, and a missing file
    // is not created.
    EXPECT_TRUE(damage.bytes ? Contents("c.dll") == *damage.bytes : !std::filesystem::exists(dir / "c.dll"));
    // The fourth entry is not tried after the third has failed, so its file still has the old
    // bytes.
    EXPECT_TRUE(Contents("d.bin") == release.oldBytes[3]);
  }
}

TEST_F(PatchFixture, AFileThatCannotBeWrittenFailsTheEntryAndTheOthersAreRestored) {
  Release release;
  struct Case {
    const char* what;
    // A callback, because the second entry has to be added between the first and the third, to a
    // patch made afresh for each case.
    std::function<void(Patch&)> addSecond;
    std::vector<std::string> lines;  // logged before the restore
  };
  const Case cases[] = {
      {"a location that refuses the write",
       [&](Patch& patch) {
         // A budget of 0 refuses the first write without a log line of its own, hence the empty
         // list of lines for this case.
         patch.Add(LimitedWriteLocation(Path("b.exe"), std::make_shared<int>(0)),
                   LocationMemory(ToBytes(release.newBytes[1])));
       },
       {}},
      {"a file to create in a folder that is missing",
       [&](Patch& patch) { AddFile(patch, "data/b.exe", "", release.newBytes[1]); },
       {"[Warning] Failed to open file <" + Path("data/b.exe") + "> for reading",
        "[Warning] Failed to open file <" + Path("data/b.exe") + "> for writing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AutoPtr<Patch> patch(CreatePatch());
    AddFile(*patch, "a.exe", release.oldBytes[0], release.newBytes[0]);
    // Written in both cases, though just the first one patches it, so that the checks on b.exe and
    // on the folder's names hold for both.
    WriteFile(Path("b.exe"), release.oldBytes[1]);
    c.addSecond(*patch);
    AddFile(*patch, "c.dll", release.oldBytes[2], release.newBytes[2]);
    // The watch starts after the entries are added, so lines logged while the patch was being
    // built are not counted.
    LogWatch log;
    EXPECT_FALSE(patch->Apply());
    std::vector<std::string> expected = c.lines;
    expected.insert(expected.end(), {"[Warning] Patch application failed, attempting to restore",
                                     "[Warning] Successfully restored [File: " + Path("a.exe") + "]"});
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_TRUE(Contents("a.exe") == release.oldBytes[0]);
    EXPECT_TRUE(Contents("b.exe") == release.oldBytes[1]);
    EXPECT_TRUE(Contents("c.dll") == release.oldBytes[2]);
    // A failed write leaves no temporary file behind, and the missing data folder is not created
    // to make room for the file.
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"a.exe", "b.exe", "c.dll"}));
  }
}

TEST_F(PatchFixture, AFileThatCannotBeRestoredIsReported) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  // The first file takes its patched bytes and then refuses the restore.
  WriteFile(Path("a.exe"), release.oldBytes[0]);
  // The budget is a shared pointer, so it also holds for clones of the location. Its one write
  // goes to the patched bytes and leaves 0 for the restore.
  patch->Add(LimitedWriteLocation(Path("a.exe"), std::make_shared<int>(1)), LocationMemory(ToBytes(release.newBytes[0])));
  AddFile(*patch, "b.exe", release.oldBytes[1], release.newBytes[1]);
  AddFile(*patch, "c.dll", release.oldBytes[2], release.newBytes[2]);
  WriteFile(Path("c.dll"), "changed by hand");
  LogWatch log;
  EXPECT_FALSE(patch->Apply());
  // A restore that fails does not end the restoring: a.exe is reported and b.exe is still written
  // back.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "[Error] Source [File: " + Path("c.dll") + "] not found",
                             "[Warning] Patch application failed, attempting to restore",
                             "[Warning] Failed to restore file [File: " + Path("a.exe") + "]",
                             "[Warning] Successfully restored [File: " + Path("b.exe") + "]",
                         }));
  // A file that refuses its restore keeps its new bytes, so after a failed Apply the folder can
  // hold a mix of versions. The log is how the user learns of it.
  EXPECT_TRUE(Contents("a.exe") == release.newBytes[0]);
  EXPECT_TRUE(Contents("b.exe") == release.oldBytes[1]);
}

TEST_F(PatchFixture, AnEntryForANewFileCreatesItOnceOnly) {
  AutoPtr<Patch> patch(CreatePatch());
  AddFile(*patch, "new.dat", "", "created by the patch");
  // With digests the second run would find the file up to date. Without them the old length of 0
  // is the only thing to compare.
  DropDigests(*patch);
  {
    LogWatch log;
    EXPECT_TRUE(patch->Apply());
    // The backup of a file that is not there yet is the only complaint.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"[Warning] Failed to open file <" + Path("new.dat") + "> for reading"});
    EXPECT_EQ(Contents("new.dat"), "created by the patch");
  }
  LogWatch log;
  // The file now has 20 bytes and the entry expects an old length of 0, so the second run rejects
  // it and leaves it alone.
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
  // Five bytes are not the 3500 expected, so the second entry fails after new.dat has been
  // created.
  WriteFile(Path("b.exe"), "other");
  EXPECT_FALSE(patch->Apply());
  // A created file has no old bytes to go back to, and the restore does not delete it.
  EXPECT_EQ(Contents("new.dat"), "created");
}

TEST_F(PatchFixture, ApplyingTwiceRewritesSameLengthFilesThenRestoresThem) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  // The first file keeps its length, the second grows.
  AddFile(*patch, "a.exe", release.oldBytes[0], release.newBytes[0]);
  AddFile(*patch, "b.exe", release.oldBytes[1], release.newBytes[1]);
  DropDigests(*patch);
  ASSERT_TRUE(patch->Apply());
  LogWatch log;
  // a.exe still has 3000 bytes, so without digests it passes as old and is rebuilt from its own
  // new bytes. b.exe has grown from 3500 to 4200 and fails, which sets off the restore.
  EXPECT_FALSE(patch->Apply());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "[Error] Source [File: " + Path("b.exe") + "] not found",
                             "[Warning] Patch application failed, attempting to restore",
                             "[Warning] Successfully restored [File: " + Path("a.exe") + "]",
                         }));
  // Restoring means the bytes from before this run, not the patch's old version: a.exe was already
  // new when the second run began, so it ends up new.
  EXPECT_TRUE(Contents("a.exe") == release.newBytes[0]);
  EXPECT_TRUE(Contents("b.exe") == release.newBytes[1]);
}

TEST_F(PatchFixture, AMissingNewVersionIsABrokenInvariant) {
  AutoPtr<Patch> patch(CreatePatch());
  // A missing old file is a legal entry, but a missing new one ends the process with code 3
  // instead of returning an error. EXPECT_EXIT runs the call in a child process, so the test
  // program itself survives.
  EXPECT_EXIT(patch->Add(LocationFile(Path("old")), LocationFile(Path("missing"))), ::testing::ExitedWithCode(3),
              "Veldra Engine Error");
}

// The blocks of a diff as text, to compare two diffs.
std::string Describe(const Diff& diff) {
  const DiffImpl& impl = static_cast<const DiffImpl&>(diff);
  // Example: a diff that copies 95 bytes from offset 0 and then adds "12345" reads "100->100:
  // I0+95 D12345".
  std::string text = std::to_string(impl.sourceSize) + "->" + std::to_string(impl.targetSize) + ":";
  // The casts tell the block types apart, and a type known to neither branch shows as "?" instead
  // of vanishing from the comparison.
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
  // SaveObject writes the patch without its digests, so the loaded patch is applied below with the
  // length check alone.
  SaveObject(patch, stream, 0);
  AutoPtr<Patch> loaded;
  ASSERT_TRUE(LoadObject(loaded, stream, 0));
  ASSERT_TRUE(loaded);

  const PatchImpl& before = static_cast<const PatchImpl&>(*patch);
  const PatchImpl& after = static_cast<const PatchImpl&>(*loaded);
  ASSERT_EQ(after.entries.size(), before.entries.size());
  for (std::size_t i = 0; i < before.entries.size(); ++i) {
    EXPECT_EQ(after.entries[i].location->ToString(), before.entries[i].location->ToString());
    // ID 0 is the one LocationFile has, so this shows that the location came back as a plain file.
    EXPECT_EQ(after.entries[i].location->GetSerializationID(), 0u);
    EXPECT_EQ(Describe(*after.entries[i].diff), Describe(*before.entries[i].diff)) << i;
  }
  // And the loaded patch does the same work.
  EXPECT_TRUE(loaded->Apply());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Contents(release.names[i]) == release.newBytes[i]);

  // Loaded into a patch that has entries of its own, the stream's replace them.
  LocationMemory body;
  {
    AutoPtr<Serializer> saver(CreateSaver(body, 0));
    // Serializing the patch itself, rather than the pointer as SaveObject does above, makes the
    // loader fill an existing patch instead of creating one.
    Serialize(*patch, *saver);
  }
  AutoPtr<Serializer> loader(CreateLoader(body));
  Serialize(*loaded, *loader);
  EXPECT_TRUE(loader->IsValid());
  // The reference after still points into *loaded, so it sees the second load: five entries again,
  // not ten.
  ASSERT_EQ(after.entries.size(), before.entries.size());
  for (std::size_t i = 0; i < before.entries.size(); ++i)
    EXPECT_EQ(after.entries[i].location->ToString(), before.entries[i].location->ToString());
}

TEST(PatchStream, ObjectIdsRunAcrossTheWholeStream) {
  // Two entries whose diffs are known: the first file differs from its old
  // version in its last 5 bytes, the second is new.
  const std::string old = RandomBytes(100, 7);
  std::string changed = old;
  changed.replace(95, 5, "12345");
  AutoPtr<Patch> patch(CreatePatch());
  PatchImpl& impl = static_cast<PatchImpl&>(*patch);
  // Entries are put in directly because Add would read the files from disk. The patch owns the
  // location and the diff set here.
  impl.entries.emplace_back();
  impl.entries.back().location = new LocationFile("VeldraCo.dll");
  impl.entries.back().diff = CreateDiff(ToBytes(old), ToBytes(changed), 16);
  impl.entries.emplace_back();
  impl.entries.back().location = new LocationFile("new.txt");
  impl.entries.back().diff = CreateDiff(Array<uchar>(), ToBytes("hello"), 16);

  LocationMemory stream;
  SaveObject(patch, stream, 0);
  AutoPtr<Array<uchar>> bytes(stream.Read());
  using namespace std::string_literals;
  // One counter numbers the patch, locations, diffs and blocks alike, in the order they are
  // written, starting at 2 because 1 stands for a null pointer. The s suffix keeps the zero bytes
  // inside the literals, and text such as "12345" is a literal of its own because a hex escape
  // would otherwise swallow its digits.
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
  // Guards the substr calls and the subtraction below, which would wrap around on a shorter
  // stream.
  ASSERT_GE(bytes->size, expected.size());
  EXPECT_EQ(ToText(bytes.Get()).substr(0, expected.size()), expected);
  // The rest of the saver's buffer carries nothing.
  EXPECT_EQ(ToText(bytes.Get()).substr(expected.size()), std::string(bytes->size - expected.size(), '\0'));
  // The content takes 59 bytes, so 5 zero bytes of slack remain. A loader therefore cannot take
  // the end of the buffer for the end of the patch.
  EXPECT_EQ(bytes->size, 64u);
}

TEST(PatchStream, AStreamWithoutAUsableHeaderDoesNotLoad) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string stream;
    int minimumVersion;  // for the form the updater loads with
    std::string error;   // of the form vex-patch loads with, which takes version 0 only
  };
  // The third case fails for a different reason in each form: version 1 is below the minimum of 2
  // for the first, and is not exactly 0 for the second.
  const Case cases[] = {
      {"no bytes", "", 0, "not a patch file (too short for a stream header)"},
      {"three bytes", "\0\0\0"s, 0, "not a patch file (too short for a stream header)"},
      // An empty patch after the header.
      {"a version below the least asked for", "\x01\0\0\0\x02\x00"s, 2,
       "not a patch file (stream version 1, expected 0)"},
  };
  for (const Case& c : cases) {
    LocationMemory stream(ToBytes(c.stream));
    AutoPtr<Patch> patch;
    // The type of the last argument picks the overload: an int is the least version accepted, a
    // string receives the error text.
    EXPECT_FALSE(LoadPatchStream(patch, stream, c.minimumVersion)) << c.what;
    std::string error;
    EXPECT_FALSE(LoadPatchStream(patch, stream, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(PatchStream, AnEntryWhoseBlocksDoNotFitItsSizesIsNamed) {
  AutoPtr<Patch> patch(CreatePatch());
  PatchImpl& impl = static_cast<PatchImpl&>(*patch);
  for (const char* path : {"a.txt", "b.txt"}) {
    impl.entries.emplace_back();
    impl.entries.back().location = new LocationFile(path);
    impl.entries.back().diff = CreateDiff(ToBytes("old"), ToBytes("new bytes"), 16);
  }
  // The blocks yield the 9 bytes of "new bytes", while the diff now claims 10. Saving does not
  // object, so the mismatch has to be caught by the load.
  ++static_cast<DiffImpl&>(*impl.entries[1].diff).targetSize;
  LocationMemory stream;
  SavePatchStream(patch, stream, 0);
  AutoPtr<Patch> loaded;
  std::string error;
  EXPECT_FALSE(LoadPatchStream(loaded, stream, error));
  // Messages number entries from 1, so the entry at index 1 is called entry 2.
  EXPECT_EQ(error, "corrupt patch file (the blocks of entry 2 do not fit its sizes)");
}

TEST(PatchStream, ACountLargerThanTheStreamEndsTheLoadInvalid) {
  // Version 0, a new patch claiming 200 entries, and nothing after them.
  LocationMemory stream(ToBytes(std::string("\0\0\0\0\x02\xC8", 6)));
  AutoPtr<Patch> patch;
  // When the stream runs out before the claimed count is reached, the load as a whole fails; a
  // patch with fewer entries is not accepted in its place.
  EXPECT_FALSE(LoadObject(patch, stream, 0));
}

// With digests (every patch Add makes, and every stream vex-patch writes)
// each file is checked before and after it is rebuilt.

TEST_F(PatchFixture, WithDigestsAFileAlreadyNewIsDoneWithoutWriting) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  // The first file is already new and may not be written at all.
  WriteFile(Path("a.exe"), release.oldBytes[0]);
  // With a budget of 0, an attempt to write a.exe would fail the entry and the whole run, so
  // success proves that the file was left alone.
  patch->Add(LimitedWriteLocation(Path("a.exe"), std::make_shared<int>(0)), LocationMemory(ToBytes(release.newBytes[0])));
  AddFile(*patch, "b.exe", release.oldBytes[1], release.newBytes[1]);
  AddFile(*patch, "new.dat", "", "created by the patch");
  // Has to come after Add, which needed the old bytes in place to make the diff.
  WriteFile(Path("a.exe"), release.newBytes[0]);
  LogWatch log;
  EXPECT_TRUE(patch->Apply());
  // The file the patch creates is not there yet: its backup says so.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "[File: " + Path("a.exe") + "] is already up to date",
                             "[Warning] Failed to open file <" + Path("new.dat") + "> for reading",
                         }));
  EXPECT_TRUE(Contents("a.exe") == release.newBytes[0]);
  EXPECT_TRUE(Contents("b.exe") == release.newBytes[1]);
  EXPECT_EQ(Contents("new.dat"), "created by the patch");
}

TEST_F(PatchFixture, WithDigestsApplyingTwiceSucceedsAndWritesNothing) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  // The cases that a patch without digests gets wrong the second time: a
  // file of unchanged length, a grown one, and one the patch created.
  AddFile(*patch, "a.exe", release.oldBytes[0], release.newBytes[0]);
  AddFile(*patch, "b.exe", release.oldBytes[1], release.newBytes[1]);
  AddFile(*patch, "new.dat", "", "created by the patch");
  // Brings the three files to their new versions; the second run is the one under test.
  ASSERT_TRUE(patch->Apply());
  const std::vector<std::string> names = {"a.exe", "b.exe", "new.dat"};
  std::vector<std::filesystem::file_time_type> times;
  for (const std::string& name : names) times.push_back(std::filesystem::last_write_time(dir / name));
  // Marks the files so that a rewrite would show: same bytes, other inode.
  std::vector<std::filesystem::path> links;
  for (const std::string& name : names) {
    links.push_back(dir / ("link-" + name));  // keeps the extension, which Windows reads
    // A write that replaces the file, as one through a temporary file does, would give the name a
    // new inode while the link kept the old one. Comparing contents could not show this, since the
    // bytes would be the same.
    std::filesystem::create_hard_link(dir / name, links.back());
  }

  LogWatch log;
  EXPECT_TRUE(patch->Apply());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "[File: " + Path("a.exe") + "] is already up to date",
                             "[File: " + Path("b.exe") + "] is already up to date",
                             "[File: " + Path("new.dat") + "] is already up to date",
                         }));
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_TRUE(std::filesystem::equivalent(dir / names[i], links[i])) << names[i] << " was rewritten";
  EXPECT_TRUE(Contents("a.exe") == release.newBytes[0]);
  EXPECT_TRUE(Contents("b.exe") == release.newBytes[1]);
}

TEST_F(PatchFixture, WithDigestsARebuiltFileThatIsNotTheNewVersionIsNeverWritten) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  AddFile(*patch, "a.exe", release.oldBytes[0], release.newBytes[0]);
  AddFile(*patch, "b.exe", release.oldBytes[1], release.newBytes[1]);
  // A damaged diff: one literal byte of the second entry changed.
  DiffImpl& diff = static_cast<DiffImpl&>(*static_cast<PatchImpl&>(*patch).entries[1].diff);
  DirectBlock* literal = nullptr;
  // Stops at the first block that holds literal bytes. Copy blocks carry none to damage, and b.exe
  // is sure to have literal ones because its new version ends in 700 fresh random bytes.
  for (DiffBlock* block : diff.blocks)
    if ((literal = dynamic_cast<DirectBlock*>(block))) break;
  ASSERT_TRUE(literal);
  // The rebuilt file keeps its expected length of 4200, so only the new digest can reveal the
  // change.
  literal->bytes[0] ^= 1;
  LogWatch log;
  EXPECT_FALSE(patch->Apply());
  // The rebuilt bytes are compared before they are written, so b.exe needs no restore and just
  // a.exe is written back.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "[Error] Patched [File: " + Path("b.exe") + "] does not match the new version",
                             "[Warning] Patch application failed, attempting to restore",
                             "[Warning] Successfully restored [File: " + Path("a.exe") + "]",
                         }));
  EXPECT_TRUE(Contents("a.exe") == release.oldBytes[0]);
  EXPECT_TRUE(Contents("b.exe") == release.oldBytes[1]);
}

TEST_F(PatchFixture, WithDigestsAFailureRestoresOnlyTheFilesThisRunChanged) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  for (int i = 0; i < 3; ++i) AddFile(*patch, release.names[i], release.oldBytes[i], release.newBytes[i]);
  // An earlier run got through the first file; the third is damaged.
  WriteFile(Path("a.exe"), release.newBytes[0]);
  WriteFile(Path("c.dll"), "damaged");
  LogWatch log;
  EXPECT_FALSE(patch->Apply());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "[File: " + Path("a.exe") + "] is already up to date",
                             "[Error] Source [File: " + Path("c.dll") + "] not found",
                             "[Warning] Patch application failed, attempting to restore",
                             "[Warning] Successfully restored [File: " + Path("b.exe") + "]",
                         }));
  // An entry skipped as up to date was not changed by this run, so the restore passes over it and
  // the file stays new.
  EXPECT_TRUE(Contents("a.exe") == release.newBytes[0]);
  EXPECT_TRUE(Contents("b.exe") == release.oldBytes[1]);
}

TEST_F(PatchFixture, DigestsThatDoNotFitThePatchAreIgnoredWithAWarning) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  for (int i = 0; i < 2; ++i) AddFile(*patch, release.names[i], release.oldBytes[i], release.newBytes[i]);
  PatchImpl& impl = static_cast<PatchImpl&>(*patch);
  // One digest entry for two patch entries: there is no telling which file it belongs to, so the
  // whole set is set aside and the patch is applied with the length check alone.
  impl.digests.entries.pop_back();
  EXPECT_FALSE(impl.HasUsableDigests());
  LogWatch log;
  EXPECT_TRUE(patch->Apply());
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"[Warning] Patch digests are inconsistent; applying without checks"});
  EXPECT_TRUE(Contents("b.exe") == release.newBytes[1]);

  // Damaged ones the same.
  AddFile(*patch, "c.dll", release.oldBytes[2], release.newBytes[2]);
  // Set after the Add above, so that Add's own handling of the digests cannot undo it. Status and
  // empty list together are what loading a broken block gives.
  impl.digests.status = PatchDigests::kDamaged;
  impl.digests.entries.clear();
  // The first run left both files new, and without checks b.exe, now 4200 bytes instead of 3500,
  // would be rejected. c.dll has just been written by AddFile.
  WriteFile(Path("a.exe"), release.oldBytes[0]);
  WriteFile(Path("b.exe"), release.oldBytes[1]);
  LogWatch again;
  EXPECT_TRUE(patch->Apply());
  // Digests that are damaged or do not fit earn a warning, while digests that are simply absent
  // are passed over in silence.
  EXPECT_EQ(again.Lines(), std::vector<std::string>{"[Warning] Patch digests are damaged; applying without checks"});
}

TEST_F(PatchFixture, AddRecordsTheLengthAndDigestOfEachOldAndNewFile) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  // Digests that a patch without entries still holds (from a stream whose
  // digests did not fit) are dropped by its first Add.
  static_cast<PatchImpl&>(*patch).digests.entries.resize(1);
  AddFile(*patch, "a.exe", release.oldBytes[0], release.newBytes[0]);
  AddFile(*patch, "new.dat", "", "created by the patch");
  const PatchImpl& impl = static_cast<const PatchImpl&>(*patch);
  // Usable means that the leftover entry is gone: had it stayed, there would be three digests for
  // two patch entries.
  ASSERT_TRUE(impl.HasUsableDigests());
  EXPECT_TRUE(impl.digests.entries[0].oldBytes == FileDigest::Of(ToBytes(release.oldBytes[0])));
  EXPECT_TRUE(impl.digests.entries[0].newBytes == FileDigest::Of(ToBytes(release.newBytes[0])));
  EXPECT_TRUE(impl.digests.entries[1].oldBytes == FileDigest::Of(Array<uchar>()));
  EXPECT_TRUE(impl.digests.entries[1].newBytes == FileDigest::Of(ToBytes("created by the patch")));
}

TEST_F(PatchFixture, TheStreamCarriesTheDigestsAfterThePatch) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  for (int i = 0; i < 4; ++i) AddFile(*patch, release.names[i], release.oldBytes[i], release.newBytes[i]);
  LocationMemory withDigests, withoutDigests;
  SavePatchStream(patch, withDigests, 0);
  // The same patch without the digest block, for the loads and the byte comparison further down.
  SaveObject(patch, withoutDigests, 0);

  // Ours loads them back.
  AutoPtr<Patch> loaded;
  ASSERT_TRUE(LoadPatchStream(loaded, withDigests, 0));
  const PatchImpl& impl = static_cast<const PatchImpl&>(*loaded);
  ASSERT_TRUE(impl.HasUsableDigests());
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(impl.digests.entries[i].oldBytes == static_cast<const PatchImpl&>(*patch).digests.entries[i].oldBytes);
    EXPECT_TRUE(impl.digests.entries[i].newBytes == static_cast<const PatchImpl&>(*patch).digests.entries[i].newBytes);
  }
  // A reader that knows only the patch loads the same entries from it.
  AutoPtr<Patch> plain;
  // LoadObject stops after the patch and ignores the bytes behind it, which is what lets a stream
  // with digests serve readers that do not know them.
  ASSERT_TRUE(LoadObject(plain, withDigests, 0));
  EXPECT_EQ(static_cast<const PatchImpl&>(*plain).entries.size(), 4u);
  // A stream without digests loads without them, and applies unchecked.
  AutoPtr<Patch> old;
  ASSERT_TRUE(LoadPatchStream(old, withoutDigests, 0));
  EXPECT_EQ(static_cast<const PatchImpl&>(*old).digests.status, PatchDigests::kAbsent);
  // Nothing has been applied until now, so the files still have the old bytes that AddFile wrote
  // and the length check passes.
  EXPECT_TRUE(old->Apply());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Contents(release.names[i]) == release.newBytes[i]);
  // Saved again, a patch without digests stays without them.
  LocationMemory resaved;
  SavePatchStream(old, resaved, 0);
  // Byte for byte the same, so loading and saving such a stream does not add an empty digest
  // block.
  EXPECT_TRUE(resaved.data.size == withoutDigests.data.size &&
              std::equal(resaved.data.begin(), resaved.data.end(), withoutDigests.data.begin()));

  // Damaged digests never fail the load of the patch.
  const Array<uchar> good = withDigests.data;
  for (uint at = 0; at < good.size; ++at) {
    // The cheap tests come first, and the size test must precede memcmp, which would otherwise
    // read past the end of the stream.
    if (good[at] != 'V' || at + 8 > good.size || std::memcmp(good.data + at, kPatchDigestsMarker, 8) != 0) continue;
    LocationMemory damaged(good);
    // Byte 40 of the block lies in the first entry's old digest, behind the 28-byte header, so the
    // check over the body no longer matches.
    damaged.data[at + 40] ^= 1;
    AutoPtr<Patch> survivor;
    EXPECT_TRUE(LoadPatchStream(survivor, damaged, 0));
    EXPECT_EQ(static_cast<const PatchImpl&>(*survivor).digests.status, PatchDigests::kDamaged);
  }
}

TEST(PatchStream, AnEntryWithoutALocationOrADiffEndsTheLoadInvalid) {
  using namespace std::string_literals;
  // Ends in the sizes, so nothing is left for the loader to ask for; an empty diff like this one
  // is valid by itself.
  const std::string diff = "\x04\x00\x00\x00"s;  // a new diff: no blocks, sizes 0 and 0
  // In both streams the byte 1 where an object is due means null. Read for the second: version 0,
  // patch (id 2), 1 entry, location (id 3) of type file with the 1-byte path "x", then the null
  // diff.
  const std::pair<const char*, std::string> cases[] = {
      {"null location", "\0\0\0\0\x02\x01\x01"s + diff},
      {"null diff", "\0\0\0\0\x02\x01\x03\x00\x01x\x01"s},
  };
  for (const auto& c : cases) {
    LocationMemory stream(ToBytes(c.second));
    AutoPtr<Patch> patch;
    EXPECT_FALSE(LoadObject(patch, stream, 0)) << c.first;
    EXPECT_FALSE(LoadPatchStream(patch, stream, 0)) << c.first;
  }
  // The same entry with both loads.
  LocationMemory whole(ToBytes("\0\0\0\0\x02\x01\x03\x00\x01x"s + diff));
  AutoPtr<Patch> patch;
  // Shows that an entry this small is acceptable when nothing in it is null.
  EXPECT_TRUE(LoadObject(patch, whole, 0));
}

// What a run does with each entry's file: read once, before anything of it
// is written, and never more than its length allows.

TEST_F(PatchFixture, AFileThatCannotBeReadFailsItsEntryBeforeAnythingOfItIsWritten) {
  // The file's first read fails and a second would succeed: the entry fails
  // and its file is never written, since the bytes kept for writing it back
  // are the bytes the diff is applied to.
  for (const FlakyLocation::Failure failure : {FlakyLocation::kNoBytes, FlakyLocation::kOutOfMemory}) {
    Release release;
    AutoPtr<Patch> patch(CreatePatch());
    AddFile(*patch, "a.exe", release.oldBytes[0], release.newBytes[0]);
    WriteFile(Path("b.exe"), release.oldBytes[1]);
    // The failure count starts at 0 because Add has to read b.exe to make the diff. It goes up to
    // 1 afterwards, so the first read during Apply is the one that fails.
    const auto failures = std::make_shared<int>(0), writes = std::make_shared<int>(0);
    patch->Add(FlakyLocation(Path("b.exe"), failures, failure, writes), LocationMemory(ToBytes(release.newBytes[1])));
    *failures = 1;
    LogWatch log;
    EXPECT_FALSE(patch->Apply());
    std::vector<std::string> expected = {"[Warning] Patch application failed, attempting to restore",
                                         "[Warning] Successfully restored [File: " + Path("a.exe") + "]"};
    // Running out of memory is logged for the entry, in front of the restore lines. A read that
    // returns null adds no line here, as this location logs nothing itself.
    if (failure == FlakyLocation::kOutOfMemory)
      expected.insert(expected.begin(), "[Error] Not enough memory to patch [File: " + Path("b.exe") + "]");
    EXPECT_EQ(log.Lines(), expected) << failure;
    // Zero writes means that b.exe was neither patched nor "restored" from bytes that were never
    // read.
    EXPECT_EQ(*writes, 0) << failure;
    EXPECT_TRUE(Contents("a.exe") == release.oldBytes[0]) << failure;
    EXPECT_TRUE(Contents("b.exe") == release.oldBytes[1]) << failure;
  }
}

TEST_F(PatchFixture, AFolderWhereAFileShouldBeFailsItsEntryUnwritten) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  AddFile(*patch, "a.exe", release.oldBytes[0], release.newBytes[0]);
  AddFile(*patch, "b.exe", release.oldBytes[1], release.newBytes[1]);
  std::filesystem::remove(dir / "b.exe");
  // The name exists but cannot be read as a file. Unlike a missing file, it brings no "not found"
  // line, and the folder must survive the failed run.
  std::filesystem::create_directory(dir / "b.exe");
  LogWatch log;
  EXPECT_FALSE(patch->Apply());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "[Warning] Failed to open file <b.exe> for reading",
                             "[Warning] Patch application failed, attempting to restore",
                             "[Warning] Successfully restored [File: a.exe]",
                         }));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "b.exe"));
  EXPECT_TRUE(Contents("a.exe") == release.oldBytes[0]);
}

TEST_F(PatchFixture, ApplyingTellsWhatBecameOfEachEntry) {
  Release release;
  struct Case {
    const char* what;
    std::vector<std::string> files;  // what each of the three files holds before: "old", "new", "other"
    bool applied;
    std::vector<EntryOutcome> outcomes;
  };
  // kRestored marks an entry that was rebuilt and then written back, so it appears only in the
  // failing cases. An entry found new stays kAlreadyNew even when a later one fails, and entries
  // behind the failed one are kNotReached.
  const Case cases[] = {
      {"all old", {"old", "old", "old"}, true, {EntryOutcome::kRebuilt, EntryOutcome::kRebuilt, EntryOutcome::kRebuilt}},
      {"one new", {"old", "new", "old"}, true, {EntryOutcome::kRebuilt, EntryOutcome::kAlreadyNew, EntryOutcome::kRebuilt}},
      {"all new", {"new", "new", "new"}, true,
       {EntryOutcome::kAlreadyNew, EntryOutcome::kAlreadyNew, EntryOutcome::kAlreadyNew}},
      {"second other", {"old", "other", "old"}, false,
       {EntryOutcome::kRestored, EntryOutcome::kFailed, EntryOutcome::kNotReached}},
      {"third other", {"new", "old", "other"}, false,
       {EntryOutcome::kAlreadyNew, EntryOutcome::kRestored, EntryOutcome::kFailed}},
  };
  for (const Case& c : cases) {
    AutoPtr<Patch> patch(CreatePatch());
    for (int i = 0; i < 3; ++i) AddFile(*patch, release.names[i], release.oldBytes[i], release.newBytes[i]);
    // The states are laid down after the patch is built from the old files. "edited by hand" has
    // 14 bytes, so it matches neither version by length.
    for (int i = 0; i < 3; ++i)
      WriteFile(dir / release.names[i], c.files[i] == "old"   ? release.oldBytes[i]
                                        : c.files[i] == "new" ? release.newBytes[i]
                                                              : "edited by hand");
    std::vector<EntryOutcome> outcomes;
    EXPECT_EQ(ApplyPatch(*patch, outcomes), c.applied) << c.what;
    EXPECT_EQ(outcomes, c.outcomes) << c.what;
  }
}

TEST_F(PatchFixture, AFileLeftAsATemporaryByAKilledRunIsRemoved) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  AddFile(*patch, "a.exe", release.oldBytes[0], release.newBytes[0]);
  // A temporary is tied to its file by its name: a dot, the file's name, then ".vex-" and two
  // numbers.
  WriteFile(dir / ".a.exe.vex-4242-7", "half of a rebuilt file");
  WriteFile(dir / ".b.exe.vex-4242-8", "not this patch's");
  LogWatch log;
  EXPECT_TRUE(patch->Apply());
  EXPECT_EQ(log.Lines(), std::vector<std::string>{
                             "Removed 1 temporary file that an interrupted update left beside <a.exe>"});
  // The temporary of b.exe stays because no entry of this patch names b.exe, so it may belong to
  // someone else.
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{".b.exe.vex-4242-8", "a.exe"}));
}

TEST_F(PatchFixture, FilesAreClassifiedByTheirLengthFirstThenByTheirDigests) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  // Old and new differ in length here (3000 and 4200), so a length alone already rules out at
  // least one of the two versions.
  AddFile(*patch, "a.exe", release.oldBytes[0], release.newBytes[1]);  // new of another length
  AddFile(*patch, "new.dat", "", "created by the patch");
  struct Case {
    const char* what;
    uint entry;
    std::optional<std::string> bytes;  // nullopt: no file
    bool digests;
    EntryFileState state;
  };
  std::string sameLength = release.oldBytes[0];
  // Still 3000 bytes: with digests this is neither version, without them it passes for the old
  // one.
  sameLength[10] ^= 1;
  // The cases without digests must stay last, because the cases share one patch and removing its
  // digests cannot be undone. A missing file counts as old for the entry that creates it, whose
  // old version is empty, and as neither version for the other entry.
  const Case cases[] = {
      {"old", 0, release.oldBytes[0], true, EntryFileState::kOld},
      {"new", 0, release.newBytes[1], true, EntryFileState::kNew},
      {"same length, other bytes", 0, sameLength, true, EntryFileState::kNeither},
      {"other length", 0, std::string("short"), true, EntryFileState::kNeither},
      {"missing", 0, std::nullopt, true, EntryFileState::kNeither},
      {"created, missing", 1, std::nullopt, true, EntryFileState::kOld},
      {"created, there", 1, std::string("created by the patch"), true, EntryFileState::kNew},
      {"without digests, same length", 0, sameLength, false, EntryFileState::kOld},
      {"without digests, new", 0, release.newBytes[1], false, EntryFileState::kNeither},
  };
  for (const Case& c : cases) {
    if (!c.digests) RemoveDigests(*patch);
    std::filesystem::remove(dir / "probe");
    if (c.bytes) WriteFile(dir / "probe", *c.bytes);
    // The location passed in is the one examined, so a single probe file can stand in for the file
    // of either entry.
    EXPECT_EQ(ClassifyEntryFile(*patch, c.entry, LocationFile("probe")), c.state) << c.what;
  }
  std::filesystem::create_directory(dir / "folder");
  // A folder is reported as unreadable, apart from kNeither, which stands for a file that is
  // missing or has other content.
  EXPECT_EQ(ClassifyEntryFile(*patch, 0, LocationFile("folder")), EntryFileState::kUnreadable);
}

TEST(PatchStream, EntriesThatNameOneFileTwiceAreRefused) {
  struct Case {
    std::vector<std::string> paths;
    std::string problem;  // "" for a patch that loads
  };
  // Paths are compared after ignoring letter case, "." steps and doubled slashes, taking a
  // backslash as a slash and resolving "..". So "Data/A.TXT" and "data//a.txt" clash, and so do
  // "data\..\x" and "data/../x". The message gives both entry numbers, counted from 1, and the
  // later path as it was written.
  const Case cases[] = {
      {{"a.txt", "b.txt"}, ""},
      {{"data/a.txt", "a.txt"}, ""},
      {{"a.txt", "./a.txt"}, "entries 1 and 2 name the same file (./a.txt)"},
      {{"Data/A.TXT", "b", "data//a.txt"}, "entries 1 and 3 name the same file (data//a.txt)"},
      {{"a.txt", "data\\..\\x", "data/../x"}, "entries 2 and 3 name the same file (data/../x)"},
      {{"x", "data/../x"}, "entries 1 and 2 name the same file (data/../x)"},
      {{"x", "data\\a", "data/a"}, "entries 2 and 3 name the same file (data/a)"},
      {{"data/"}, "entry 1 names a folder (data/)"},
      {{std::string("a\0b", 3)}, "entry 1 has an empty path or one with a NUL byte"},
      {{""}, "entry 1 has an empty path or one with a NUL byte"},
  };
  for (const Case& c : cases) {
    AutoPtr<Patch> patch(CreatePatch());
    PatchImpl& impl = static_cast<PatchImpl&>(*patch);
    for (const std::string& path : c.paths) {
      impl.entries.emplace_back();
      impl.entries.back().location = new LocationFile(path);
      // Each entry creates a file of one byte, so the diffs are in order and the paths alone
      // decide whether the patch loads.
      impl.entries.back().diff = CreateDiff(Array<uchar>(), ToBytes("x"), 16);
    }
    LocationMemory stream;
    SavePatchStream(patch, stream, 0);
    AutoPtr<Patch> loaded;
    // Saving accepts such paths and both forms of loading refuse them, so a stream made elsewhere
    // is held to the same rule.
    EXPECT_EQ(LoadPatchStream(loaded, stream, 0), c.problem.empty()) << c.paths[0];
    std::string error;
    EXPECT_EQ(LoadPatchStream(loaded, stream, error), c.problem.empty()) << c.paths[0];
    // The error text must be empty exactly when the patch loads.
    EXPECT_EQ(error, c.problem.empty() ? "" : "unusable patch file (" + c.problem + ")");
  }
}

} // namespace
