// vex-patch run as the game maker runs it.

#include "Sandbox.h"
#include "support/Bytes.h"

#include <Vex/AutoPtr.h>
#include <Vex/Location.h>
#include <Vex/Patch.h>
#include <Vex/PatchImpl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace VexTest;
namespace fs = std::filesystem;

namespace {

ChildResult Tool(const std::vector<std::string>& args, const std::string& workingDir = std::string()) {
  std::vector<std::string> argv = {PatchToolPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.workingDir = workingDir;
  return RunChild(argv, options);
}

// The command stays at index 0, so a caller can insert an option at begin() + 1. The order of
// SampleFiles becomes the order of the entries in the patch, which the tests on info, verify and
// restoring rely on.
std::vector<std::string> MakeArgs(const std::string& old, const std::string& current, const std::string& out) {
  std::vector<std::string> args = {"make", old, current};
  args.insert(args.end(), SampleFiles().begin(), SampleFiles().end());
  args.push_back("-o");
  args.push_back(out);
  return args;
}

// Copies just the sample files, giving a test a folder it may change while the sample release
// stays as it is.
void CopyRelease(const std::string& version, const std::string& to) {
  fs::create_directories(to);
  for (const std::string& name : SampleFiles())
    fs::copy_file(SampleRelease(version) + "/" + name, to + "/" + name, fs::copy_options::overwrite_existing);
}

// Compares contents of the sample files alone; another file left in the folder goes unnoticed.
bool SameFiles(const std::string& dir, const std::string& version) {
  for (const std::string& name : SampleFiles())
    if (ReadFile(dir + "/" + name) != ReadFile(SampleRelease(version) + "/" + name)) return false;
  return true;
}

TEST(VexPatch, MakesInspectsAndAppliesThePatchOfTwoFolders) {
  VEX_E2E_REQUIRE();
  TempDir dir;
  const ChildResult made = Tool(MakeArgs(SampleRelease("1.0"), SampleRelease("1.1"), dir / "veldra.patch"));
  ASSERT_EQ(made.status, 0) << made.err;
  // The same releases give the same bytes as the patch the build embedded.
  const std::string patch = ReadFile(dir / "veldra.patch");
  EXPECT_EQ(patch.size(), 4194304u);
  // Comparing inside EXPECT_TRUE keeps megabytes of binary data out of the message when the
  // patches differ.
  EXPECT_TRUE(patch == ReadFile(SamplePatch()));

  const ChildResult info = Tool({"info", dir / "veldra.patch"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("4 entries"), std::string::npos) << info.out;
  // The search goes on from the last match, so the entries must be listed in the order of
  // SampleFiles, numbered from 1: "  [1] Veldra.exe" comes before "  [2] VeldraGame.exe".
  std::size_t position = 0;
  for (std::size_t i = 0; i < SampleFiles().size(); ++i) {
    const std::string line = "  [" + std::to_string(i + 1) + "] " + SampleFiles()[i] + "\n";
    position = info.out.find(line, position);
    EXPECT_NE(position, std::string::npos) << line << info.out;
    // A failed search leaves npos, and searching on from there would fail for the remaining names
    // as well and bury the first miss.
    if (position == std::string::npos) break;
  }
  const std::string game = ReadFile(SampleRelease("1.0") + "/VeldraGame.exe");
  const std::string game11 = ReadFile(SampleRelease("1.1") + "/VeldraGame.exe");
  EXPECT_NE(info.out.find("    source " + std::to_string(game.size()) + " bytes, target " +
                          std::to_string(game11.size()) + " bytes\n"),
            std::string::npos)
      << info.out;

  // Apply rewrites the folder in place, so it gets a copy of the old release.
  CopyRelease("1.0", dir / "game");
  const ChildResult applied = Tool({"apply", dir / "veldra.patch", dir / "game"});
  EXPECT_EQ(applied.status, 0) << applied.out << applied.err;
  EXPECT_NE(applied.out.find(": 4 files rebuilt, 0 already up to date\n"), std::string::npos) << applied.out;
  EXPECT_TRUE(SameFiles(dir / "game", "1.1"));

  // With the digests the patch carries, a second application finds every
  // file new and succeeds without writing.
  const ChildResult again = Tool({"apply", dir / "veldra.patch", dir / "game"});
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  for (const std::string& name : SampleFiles())
    EXPECT_NE(again.out.find("[File: " + name + "] is already up to date"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find(": 0 files rebuilt, 4 already up to date\n"), std::string::npos) << again.out;
  EXPECT_TRUE(SameFiles(dir / "game", "1.1"));

  // A patch without digests (as streams were written before them): every
  // file changed length, so a second application fails at the first entry
  // and changes nothing.
  std::vector<std::string> plainArgs = MakeArgs(SampleRelease("1.0"), SampleRelease("1.1"), dir / "plain.patch");
  // The option goes right after "make", ahead of the folders and file names.
  plainArgs.insert(plainArgs.begin() + 1, "--no-digests");
  ASSERT_EQ(Tool(plainArgs).status, 0);
  EXPECT_NE(Tool({"info", dir / "plain.patch"}).out.find("Digests: absent\n"), std::string::npos);
  EXPECT_NE(info.out.find("Digests: present\n"), std::string::npos) << info.out;
  // The folder already holds 1.1 at this point, so the sources the patch looks for have the wrong
  // length.
  const ChildResult plain = Tool({"apply", dir / "plain.patch", dir / "game"});
  EXPECT_EQ(plain.status, 1);
  // A source whose length differs is reported as not found, though a file of that name exists.
  // "Unexpected content" is kept for a file of the right length with other bytes.
  EXPECT_NE(plain.out.find("[Error] Source [File: Veldra.exe] not found"), std::string::npos) << plain.out;
  EXPECT_NE(plain.err.find("written back"), std::string::npos) << plain.err;
  EXPECT_TRUE(SameFiles(dir / "game", "1.1"));
}

TEST(VexPatch, VerifyTellsPerFileWhetherItIsOldNewOrNeither) {
  VEX_E2E_REQUIRE();
  TempDir dir;
  CopyRelease("1.0", dir / "game");
  std::string core = ReadFile(dir / "game/VeldraCore.dll");
  // Flips one bit and keeps the length, so the file matches neither release by content.
  core[100] = static_cast<char>(core[100] ^ 1);
  WriteFile(dir / "game/VeldraCore.dll", core);
  // One file is already new, while Veldra.exe stays old. With the edited file above and the
  // missing one below, the folder holds a case for each answer.
  fs::copy_file(SampleRelease("1.1") + "/VeldraGame.exe", dir / "game/VeldraGame.exe",
                fs::copy_options::overwrite_existing);
  // A missing file is counted as neither, not reported as an error of its own.
  fs::remove(dir / "game/resources.bin");

  const ChildResult mixed = Tool({"verify", SamplePatch(), dir / "game"});
  // Verify answers through its status too: 1 for this mixed folder, 0 further down for one that is
  // wholly new.
  EXPECT_EQ(mixed.status, 1);
  // The whole output is compared, so the order of the entries, their numbers and the closing
  // totals are all fixed here.
  EXPECT_EQ(mixed.out, "  [1] Veldra.exe: old\n"
                       "  [2] VeldraGame.exe: new\n"
                       "  [3] VeldraCore.dll: neither\n"
                       "  [4] resources.bin: neither\n"
                       "1 old, 1 new, 2 neither\n");
  CopyRelease("1.1", dir / "new");
  const ChildResult allNew = Tool({"verify", SamplePatch(), dir / "new"});
  EXPECT_EQ(allNew.status, 0) << allNew.err;
  EXPECT_NE(allNew.out.find("0 old, 4 new, 0 neither\n"), std::string::npos) << allNew.out;

  // Without digests there is nothing to verify against.
  std::vector<std::string> plain = MakeArgs(SampleRelease("1.0"), SampleRelease("1.1"), dir / "plain.patch");
  plain.insert(plain.begin() + 1, "--no-digests");
  ASSERT_EQ(Tool(plain).status, 0);
  const ChildResult none = Tool({"verify", dir / "plain.patch", dir / "new"});
  // The folder is the same one that passed just before; the missing digests alone make verify
  // fail.
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("carries no usable digests (absent)"), std::string::npos) << none.err;
}

TEST(VexPatch, AFileEditedByHandWithItsLengthKeptIsRefused) {
  VEX_E2E_REQUIRE();
  TempDir dir;
  CopyRelease("1.0", dir / "game");
  std::string archive = ReadFile(dir / "game/resources.bin");
  // Changes one bit ten bytes before the end. The length still fits, so the digest is what gives
  // the edit away.
  archive[archive.size() - 10] = static_cast<char>(archive[archive.size() - 10] ^ 1);
  WriteFile(dir / "game/resources.bin", archive);
  const ChildResult applied = Tool({"apply", SamplePatch(), dir / "game"});
  EXPECT_EQ(applied.status, 1);
  // resources.bin is the last entry, so the three files before it have been dealt with when it
  // fails and must be put back. The list is compared with the complete output, which also fixes
  // the order of restoring.
  const std::vector<std::string> expected = {
      "[Error] Source [File: resources.bin] has unexpected content",
      "[Warning] Patch application failed, attempting to restore",
      "[Warning] Successfully restored [File: Veldra.exe]",
      "[Warning] Successfully restored [File: VeldraGame.exe]",
      "[Warning] Successfully restored [File: VeldraCore.dll]",
  };
  EXPECT_EQ(Lines(applied.out), expected) << applied.out;
  for (const char* name : {"Veldra.exe", "VeldraGame.exe", "VeldraCore.dll"})
    EXPECT_TRUE(ReadFile(dir / "game/" + name) == ReadFile(SampleRelease("1.0") + "/" + name)) << name;
  // The file that caused the failure keeps the player's edited bytes; restoring does not turn it
  // into the 1.0 file.
  EXPECT_TRUE(ReadFile(dir / "game/resources.bin") == archive);
}

TEST(VexPatch, ApplyRefusesEntriesOutsideTheFolderBeforeWritingAnything) {
  VEX_E2E_REQUIRE();
  TempDir dir;
  // Lies beside the game folder, where each of the three names below leads.
  WriteFile(dir / "victim.txt", "keep me");
  fs::create_directories(dir / "game");
  WriteFile(dir / "game/inside.txt", "old");
  // The last name goes down one level and up two: from game, sub/../../victim.txt ends at
  // victim.txt beside it. A check of just the first part of a name would let it through.
  const std::pair<const char*, std::string> cases[] = {
      {"absolute", dir / "victim.txt"},
      {"climbing", "../victim.txt"},
      {"climbing later", "sub/../../victim.txt"},
  };
  for (const auto& c : cases) {
    // A first entry inside the folder, then the one outside it.
    Vex::AutoPtr<Vex::Patch> patch(Vex::CreatePatch());
    // The entries are first made from full paths, where the old files can be read. The names under
    // test replace those paths afterwards, since a patch stores the location it was given.
    patch->Add(Vex::LocationFile(dir / "game/inside.txt"), Vex::LocationMemory(VexTest::ToBytes("new")));
    // The old content of the entry is the real victim.txt, so an apply that followed the name
    // would find a matching source and overwrite it.
    patch->Add(Vex::LocationFile(dir / "victim.txt"), Vex::LocationMemory(VexTest::ToBytes("overwritten")));
    // Reaching the entries needs the implementation class. The cast is valid only while
    // CreatePatch returns a PatchImpl.
    Vex::PatchImpl& impl = static_cast<Vex::PatchImpl&>(*patch);
    impl.entries[0].location = new Vex::LocationFile("inside.txt");
    impl.entries[1].location = new Vex::LocationFile(c.second);
    Vex::SavePatchStream(patch, Vex::LocationFile(dir / "outside.patch"), 0);

    const ChildResult applied = Tool({"apply", dir / "outside.patch", dir / "game"});
    EXPECT_EQ(applied.status, 1) << c.first;
    EXPECT_NE(applied.err.find("names a file outside the folder"), std::string::npos) << c.first << applied.err;
    EXPECT_EQ(ReadFile(dir / "victim.txt"), "keep me") << c.first;
    // The first entry is valid and could have been applied. Its old content shows that the names
    // of both entries are checked before the first write.
    EXPECT_EQ(ReadFile(dir / "game/inside.txt"), "old") << c.first;
  }
}

TEST(VexPatch, AFileMissingFromTheOldReleaseIsCreated) {
  VEX_E2E_REQUIRE();
  TempDir dir;
  CopyRelease("1.0", dir / "old");
  CopyRelease("1.1", dir / "new");
  // The file exists in the new release alone. Make accepts that and reports it, whereas a file
  // missing from the new release is an error.
  WriteFile(dir / "new/readme.txt", "Veldra 1.1\n");
  const ChildResult made =
      Tool({"make", dir / "old", dir / "new", "Veldra.exe", "readme.txt", "-o", dir / "small.patch"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("readme.txt is new"), std::string::npos) << made.out;

  // Applies to the old folder itself, which make has finished reading. From here on it holds the
  // new files, so they are compared with the new folder.
  const ChildResult applied = Tool({"apply", dir / "small.patch", dir / "old"});
  EXPECT_EQ(applied.status, 0) << applied.out << applied.err;
  EXPECT_EQ(ReadFile(dir / "old/readme.txt"), "Veldra 1.1\n");
  EXPECT_TRUE(ReadFile(dir / "old/Veldra.exe") == ReadFile(dir / "new/Veldra.exe"));
}

TEST(VexPatch, AFailingEntryWritesBackTheFilesBeforeIt) {
  VEX_E2E_REQUIRE();
  TempDir dir;
  CopyRelease("1.0", dir / "game");
  std::string archive = ReadFile(dir / "game/resources.bin");
  // One more byte changes the length, so this entry fails as "not found", where an edit that keeps
  // the length fails as "unexpected content".
  archive += "x";
  WriteFile(dir / "game/resources.bin", archive);
  const ChildResult applied = Tool({"apply", SamplePatch(), dir / "game"});
  EXPECT_EQ(applied.status, 1);
  const std::vector<std::string> lines = Lines(applied.out);
  const std::vector<std::string> expected = {
      "[Error] Source [File: resources.bin] not found",
      "[Warning] Patch application failed, attempting to restore",
      "[Warning] Successfully restored [File: Veldra.exe]",
      "[Warning] Successfully restored [File: VeldraGame.exe]",
      "[Warning] Successfully restored [File: VeldraCore.dll]",
  };
  EXPECT_EQ(lines, expected) << applied.out;
  // The log lines alone would not prove the restore, so the bytes of the three files are compared
  // with the 1.0 release.
  for (const char* name : {"Veldra.exe", "VeldraGame.exe", "VeldraCore.dll"})
    EXPECT_TRUE(ReadFile(dir / "game/" + name) == ReadFile(SampleRelease("1.0") + "/" + name)) << name;
  EXPECT_TRUE(ReadFile(dir / "game/resources.bin") == archive);
}

TEST(VexPatch, DiffsAndPatchesSingleFiles) {
  VEX_E2E_REQUIRE();
  TempDir dir;
  const std::string old = SampleRelease("1.0") + "/VeldraCore.dll", current = SampleRelease("1.1") + "/VeldraCore.dll";
  const ChildResult diffed = Tool({"diff", old, current, dir / "core.diff"});
  ASSERT_EQ(diffed.status, 0) << diffed.err;
  EXPECT_NE(diffed.out.find("copied"), std::string::npos);
  // A diff stream: version 0, then the diff's new id.
  const std::string diff = ReadFile(dir / "core.diff");
  ASSERT_GE(diff.size(), 5u);
  // The count of 5 is needed because the literal begins with zero bytes; without it the string
  // would be built empty.
  EXPECT_EQ(diff.substr(0, 5), std::string("\0\0\0\0\x02", 5));

  const ChildResult patched = Tool({"patch", old, dir / "core.diff", dir / "core.dll"});
  EXPECT_EQ(patched.status, 0) << patched.err;
  EXPECT_TRUE(ReadFile(dir / "core.dll") == ReadFile(current));

  // Another block size gives another diff of the same change.
  const ChildResult fine = Tool({"diff", "--block-size", "4", old, current, dir / "fine.diff"});
  EXPECT_EQ(fine.status, 0) << fine.err;
  EXPECT_EQ(Tool({"patch", old, dir / "fine.diff", dir / "fine.dll"}).status, 0);
  EXPECT_TRUE(ReadFile(dir / "fine.dll") == ReadFile(current));
}

// The steps a `--times` line names ("times: read 0.052 s, diff 1.310 s"), or
// nothing when the text is not one such line.
std::vector<std::string> TimedSteps(const std::string& text) {
  const std::string prefix = "times: ";
  // For a text shorter than the prefix, compare sees a shorter piece and reports a difference.
  // After this check the text has the prefix and a newline behind it, so the length passed to
  // substr below can't go under zero.
  if (text.compare(0, prefix.size(), prefix) != 0 || text.empty() || text.back() != '\n') return {};
  std::vector<std::string> steps;
  std::istringstream items(text.substr(prefix.size(), text.size() - prefix.size() - 1));
  std::string item;
  while (std::getline(items, item, ',')) {
    // Each item must be exactly a name, a number and "s". If the text held a second line, its
    // words would end up in an item as extra ones and the whole text would be rejected.
    std::istringstream words(item);
    std::string name, seconds, unit, extra;
    words >> name >> seconds >> unit;
    const std::size_t point = seconds.find('.');
    // Wants a digit or more before the point and three places after it: in "0.052" the point is at
    // 1 and the size is 1 + 4 = 5. "0.05" has size 4 and is refused.
    const bool number = point != std::string::npos && point > 0 && seconds.size() == point + 4 &&
                        seconds.find_first_not_of("0123456789.") == std::string::npos;
    // Reading a further word succeeds only if something follows the unit. One bad item empties the
    // whole result, so a caller never gets part of a list.
    if (name.empty() || !number || unit != "s" || (words >> extra)) return {};
    steps.push_back(name);
  }
  return steps;
}

// A new file that begins as the old one does: unchanged, changed in its last
// bytes, or the old one with a few of its own bytes after it. The summary
// tells which blocks the diff has; a tail of more than a block is probed and
// found in the old file.
TEST(VexPatch, DiffsOfFilesThatBeginAsTheOldOneDoes) {
  VEX_E2E_REQUIRE();
  TempDir dir;
  const std::string old = SampleRelease("1.0") + "/VeldraCore.dll";
  const std::string bytes = ReadFile(old);
  // Keeps size() - 5 below from wrapping round and makes sure the file has the 17 bytes that are
  // appended.
  ASSERT_GT(bytes.size(), 100u);
  std::string changed = bytes;
  // XOR with a value other than zero changes each of the last five bytes for certain, whatever
  // they were.
  for (std::size_t i = bytes.size() - 5; i < bytes.size(); ++i) changed[i] = static_cast<char>(changed[i] ^ 0x5A);
  struct Case {
    const char* name;
    std::string current;
    const char* blocks;
  };
  // The last two cases mark the border. A tail of 16 bytes, one block, is stored as a literal run
  // although the old file begins with the same bytes; with 17 bytes the tail becomes a second
  // copied run.
  const std::vector<Case> cases = {
      {"unchanged", bytes, "1 blocks: 1 copied runs, 0 literal runs"},
      {"last-bytes-changed", changed, "2 blocks: 1 copied runs, 1 literal runs"},
      {"a-block-of-its-start-appended", bytes + bytes.substr(0, 16), "2 blocks: 1 copied runs, 1 literal runs"},
      {"more-than-a-block-appended", bytes + bytes.substr(0, 17), "2 blocks: 2 copied runs, 0 literal runs"},
  };
  for (const Case& c : cases) {
    const std::string current = dir / (std::string(c.name) + ".dll");
    WriteFile(current, c.current);
    const ChildResult diffed = Tool({"diff", "--times", old, current, dir / (std::string(c.name) + ".diff")});
    ASSERT_EQ(diffed.status, 0) << c.name << ": " << diffed.err;
    EXPECT_NE(diffed.out.find(c.blocks), std::string::npos) << c.name << ": " << diffed.out;
    // Equality with the full list also demands that standard error holds the times line and
    // nothing else, since TimedSteps returns an empty list for other text.
    EXPECT_EQ(TimedSteps(diffed.err), (std::vector<std::string>{"read", "diff", "save", "write"})) << c.name << ": " << diffed.err;
    const std::string rebuilt = dir / (std::string(c.name) + ".out");
    ASSERT_EQ(Tool({"patch", old, dir / (std::string(c.name) + ".diff"), rebuilt}).status, 0) << c.name;
    // The block counts tell how the diff was built; this tells that it still gives back the exact
    // new file.
    EXPECT_TRUE(ReadFile(rebuilt) == c.current) << c.name;
  }
}

// --times names each step with its seconds on standard error and changes
// nothing else.
TEST(VexPatch, TimesListTheStepsOfDiffAndPatch) {
  VEX_E2E_REQUIRE();
  TempDir dir;
  const std::string old = SampleRelease("1.0") + "/VeldraCore.dll", current = SampleRelease("1.1") + "/VeldraCore.dll";
  const ChildResult diffed = Tool({"diff", "--times", old, current, dir / "timed.diff"});
  ASSERT_EQ(diffed.status, 0) << diffed.err;
  EXPECT_EQ(TimedSteps(diffed.err), (std::vector<std::string>{"read", "diff", "save", "write"})) << diffed.err;
  ASSERT_EQ(Tool({"diff", old, current, dir / "plain.diff"}).status, 0);
  // Equal bytes with and without the option show that timing leaves no trace in the diff.
  EXPECT_TRUE(ReadFile(dir / "timed.diff") == ReadFile(dir / "plain.diff"));

  // The option stands between the file names here and before them in the diff call above; both
  // places must work.
  const ChildResult patched = Tool({"patch", old, dir / "timed.diff", "--times", dir / "core.dll"});
  ASSERT_EQ(patched.status, 0) << patched.err;
  EXPECT_EQ(TimedSteps(patched.err), (std::vector<std::string>{"read", "load", "apply", "write"})) << patched.err;
  EXPECT_TRUE(ReadFile(dir / "core.dll") == ReadFile(current));
  // Without the option there must be no times line, which TimedSteps reports as an empty list.
  EXPECT_TRUE(TimedSteps(Tool({"patch", old, dir / "timed.diff", dir / "plain.dll"}).err).empty());
}

// One bad command line: what names it in failure messages, and args holds everything after the
// tool's path.
struct FailureCase {
  const char* what;
  std::vector<std::string> args;
  const char* message; // part of standard error
};

TEST(VexPatch, RefusesBadInputWithAMessageAndStatusOne) {
  VEX_E2E_REQUIRE();
  TempDir dir;
  const std::string old = SampleRelease("1.0"), current = SampleRelease("1.1");
  WriteFile(dir / "text.patch", "This is a text file, not a patch.\n");
  // The explicit length keeps the zero bytes. Two bytes are fewer than the four the version takes.
  WriteFile(dir / "short.patch", std::string("\0\0", 2));
  // The first byte of the version is 1 where the streams made here have 0, so the file is refused
  // at its header.
  WriteFile(dir / "version.patch", std::string("\x01\0\0\0\x02\0", 6));
  const std::string patch = ReadFile(SamplePatch());
  WriteFile(dir / "cut.patch", patch.substr(0, 100000));
  // A valid version followed by a single byte: the stream can be read, but there is no patch in
  // it, which gets a message different from that of a damaged file.
  WriteFile(dir / "null.patch", std::string("\0\0\0\0\x01", 5));
  WriteFile(dir / "small.bin", "tiny");
  ASSERT_EQ(Tool({"diff", old + "/Veldra.exe", current + "/Veldra.exe", dir / "launcher.diff"}).status, 0);
  const std::string diff = ReadFile(dir / "launcher.diff");
  // Keeps the first quarter, so the header is intact and reading fails further on: "corrupt diff
  // file", not "not a diff file".
  WriteFile(dir / "cut.diff", diff.substr(0, diff.size() / 4));
  fs::create_directories(dir / "game");
  // A patch and a diff of an unchanged 100-byte file: one block copying the
  // whole source. Shortening that block leaves streams that load but whose
  // blocks no longer add up to the target.
  fs::create_directories(dir / "same");
  WriteFile(dir / "same/f.bin", std::string(100, 'v'));
  ASSERT_EQ(Tool({"make", dir / "same", dir / "same", "f.bin", "-o", dir / "same.patch"}).status, 0);
  ASSERT_EQ(Tool({"diff", dir / "same/f.bin", dir / "same/f.bin", dir / "same.diff"}).status, 0);
  std::string samePatch = ReadFile(dir / "same.patch"), sameDiff = ReadFile(dir / "same.diff");
  // Checks the layout before bytes are changed by position. If the format moves, the test stops
  // here instead of damaging some other field and passing or failing for the wrong reason.
  ASSERT_EQ(samePatch.substr(14, 8), std::string("\x04\x01\x05\x01\x00\x64\x64\x64", 8));
  ASSERT_EQ(sameDiff.substr(4, 8), std::string("\x02\x01\x03\x01\x00\x64\x64\x64", 8));
  // Position 19 is the sixth of the bytes checked from 14 on, and position 9 the sixth from 4 on:
  // the first 0x64, the block's length. It drops from 100 to 99 while the target still has 100
  // bytes.
  samePatch[19] = '\x63';
  sameDiff[9] = '\x63';
  WriteFile(dir / "short-block.patch", samePatch);
  WriteFile(dir / "short-block.diff", sameDiff);

  // Each case must end with status 1 and its own message. "./VELDRA.exe" counts as a repeat of
  // "Veldra.exe", so names are compared without regard to case or a leading "./", and the message
  // quotes the name as it was typed.
  const FailureCase cases[] = {
      {"missing old folder", {"make", dir / "none", current, "Veldra.exe", "-o", dir / "x.patch"}, "no such folder"},
      {"missing new file", {"make", old, current, "Veldra.exe", "Missing.dll", "-o", dir / "x.patch"},
       "no such file in the new release"},
      {"file outside the folders", {"make", old, current, "../1.1/Veldra.exe", "-o", dir / "x.patch"}, "relative"},
      {"file listed twice", {"make", old, current, "Veldra.exe", "Veldra.exe", "-o", dir / "x.patch"}, "twice"},
      {"file listed twice by another name", {"make", old, current, "Veldra.exe", "./VELDRA.exe", "-o", dir / "x.patch"},
       "./VELDRA.exe: listed twice"},
      {"a folder's name", {"make", old, current, "Veldra.exe/", "-o", dir / "x.patch"}, "names a folder"},
      {"unwritable patch file", {"make", old, current, "Veldra.exe", "-o", dir / "no/such/folder/x.patch"},
       "cannot write"},
      {"missing patch", {"info", dir / "none.patch"}, "no such file"},
      {"text file", {"info", dir / "text.patch"}, "not a patch file"},
      {"shorter than a header", {"info", dir / "short.patch"}, "not a patch file"},
      {"other stream version", {"apply", dir / "version.patch", dir / "game"}, "not a patch file"},
      {"cut short", {"info", dir / "cut.patch"}, "corrupt patch file"},
      {"no patch in it", {"info", dir / "null.patch"}, "holds no patch"},
      {"blocks short of the target", {"apply", dir / "short-block.patch", dir / "same"}, "do not fit its sizes"},
      {"apply to a missing folder", {"apply", SamplePatch(), dir / "none"}, "no such folder"},
      {"apply to a folder without the game", {"apply", SamplePatch(), dir / "game"}, "written back"},
      {"diff of a missing file", {"diff", dir / "none", current + "/Veldra.exe", dir / "x.diff"}, "no such file"},
      {"diff with a missing new file", {"diff", current + "/Veldra.exe", dir / "none", dir / "x.diff"}, "none: no such file"},
      {"patch with a missing diff", {"patch", old + "/Veldra.exe", dir / "none.diff", dir / "x"}, "no such file"},
      {"patch with a cut diff", {"patch", old + "/Veldra.exe", dir / "cut.diff", dir / "x"}, "corrupt diff file"},
      {"diff blocks short of the target", {"patch", dir / "same/f.bin", dir / "short-block.diff", dir / "x"},
       "do not fit its sizes"},
      {"patch with a patch file", {"patch", old + "/Veldra.exe", dir / "text.patch", dir / "x"}, "not a diff file"},
      {"wrong source length", {"patch", dir / "small.bin", dir / "launcher.diff", dir / "x"},
       "but the diff was made from a file of"},
  };
  for (const FailureCase& c : cases) {
    const ChildResult run = Tool(c.args);
    EXPECT_EQ(run.status, 1) << c.what << "\n" << run.out << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << run.err;
  }
  // The failing make cases share the output name x.patch and the failing patch cases share x, so
  // one look after the loop shows that none of them left a file behind.
  EXPECT_FALSE(FileExists(dir / "x.patch"));
  EXPECT_FALSE(FileExists(dir / "x"));
  // The patch with the short block was applied to this folder, and its file must come through
  // unchanged.
  EXPECT_EQ(ReadFile(dir / "same/f.bin"), std::string(100, 'v'));
}

TEST(VexPatch, CorruptedPatchFilesNeverCrashIt) {
  VEX_E2E_REQUIRE();
  TempDir dir;
  const std::string patch = ReadFile(SamplePatch());
  // Bytes of the stream's structure changed: the header, ids, class ids,
  // counts and lengths of the first entries, and places deep inside.
  const std::size_t offsets[] = {4, 5, 6, 7, 8, 9, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 40, 1000, 150000, 1500000};
  const unsigned char values[] = {0x00, 0x01, 0x02, 0x05, 0x7F, 0xFD, 0xFE, 0xFF};
  CopyRelease("1.0", dir / "game");
  for (std::size_t offset : offsets) {
    for (unsigned char value : values) {
      // Starts again from the intact patch, so a run has at most one changed byte and a failure
      // can be traced to its offset and value.
      std::string corrupt = patch;
      corrupt[offset] = static_cast<char>(value);
      WriteFile(dir / "corrupt.patch", corrupt);
      const ChildResult info = Tool({"info", dir / "corrupt.patch"});
      // Both results are accepted, since a value may equal the byte already there or alter
      // something info does not object to. Ending by a signal or with another status is what
      // fails.
      EXPECT_TRUE(info.status == 0 || info.status == 1)
          << "offset " << offset << " value " << int(value) << ": status " << info.status << " signal " << info.signal
          << "\n" << info.err;
    }
  }
}

TEST(VexPatch, EveryCommandHasHelp) {
  VEX_E2E_REQUIRE();
  for (const char* command : {"make", "apply", "info", "diff", "patch"}) {
    const ChildResult run = Tool({command, "--help"});
    EXPECT_EQ(run.status, 0) << command;
    // With a start position of 0, rfind can match only at the very beginning, so this tests that
    // the help opens with the usage line of that command.
    EXPECT_EQ(run.out.rfind(std::string("Usage: vex-patch ") + command, 0), 0u) << command << run.out;
  }
  const ChildResult main = Tool({"--help"});
  EXPECT_EQ(main.status, 0);
  EXPECT_NE(main.out.find("make OLD_DIR NEW_DIR FILE... -o PATCH"), std::string::npos);
  const ChildResult none = Tool({});
  // A command line that can't be understood gives status 2, with the usage on standard error;
  // status 1 is for a command that was understood but failed.
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("Usage: vex-patch"), std::string::npos);
  EXPECT_EQ(Tool({"frobnicate"}).status, 2);
}

} // namespace
