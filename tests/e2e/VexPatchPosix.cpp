// vex-patch apply on a folder with links planted in it, and two applies of
// one folder at once.

#include "Sandbox.h"

#include "support/KillableChild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace VexTest;
namespace fs = std::filesystem;

namespace {

// Puts the tool's path first, as a child process expects, so callers list just the command and its
// arguments.
ChildResult Tool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {PatchToolPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunChild(argv);
}

// Two releases with a subfolder and a file the patch creates, the patch of
// them, and a copy of the old release to apply it to.
class Releases : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* release : {"old", "new", "game"}) fs::create_directories(dir / (std::string(release) + "/sub"));
    fs::create_directories(dir / "other");
    const std::string a(5000, 'a'), b(7000, 'b');
    for (const char* release : {"old", "game"}) {
      WriteFile(dir / (std::string(release) + "/a.txt"), a);
      WriteFile(dir / (std::string(release) + "/sub/b.txt"), b);
    }
    WriteFile(dir / "new/a.txt", a + "changed");
    WriteFile(dir / "new/sub/b.txt", "changed" + b);
    WriteFile(dir / "new/c.txt", "created by the patch");
    WriteFile(dir / "other/a.txt", a);  // someone else's, with the old bytes
    // c.txt is missing from old, which makes it the entry the patch creates. A fatal failure here
    // keeps the test body from running without a patch.
    const ChildResult made =
        Tool({"make", dir / "old", dir / "new", "a.txt", "sub/b.txt", "c.txt", "-o", dir / "release.patch"});
    ASSERT_EQ(made.status, 0) << made.err;
  }
  // A write through a link shows up in other as an extra name or as changed bytes. For the c.txt
  // link, exists follows the link, so it stays false as long as the target was not created.
  void ExpectNothingWritten() const {
    EXPECT_EQ(FolderNames(dir / "other"), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(ReadFile(dir / "other/a.txt"), std::string(5000, 'a'));
    EXPECT_FALSE(fs::exists(dir / "game/c.txt"));
  }
  TempDir dir;
};

TEST_F(Releases, ApplyRefusesAnEntryThatLeadsOutOfTheFolderBeforeWritingAnything) {
  VEX_E2E_REQUIRE();
  struct Case {
    const char* what;
    std::string link, target, entry;
  };
  // A relative target is resolved from the link's own folder: game/a.txt pointing to
  // ../other/a.txt reaches other/a.txt.
  const Case cases[] = {
      {"a file linked outside", "a.txt", "../other/a.txt", "a.txt"},
      {"a file linked outside by its full path", "a.txt", dir / "other/a.txt", "a.txt"},
      {"a linked folder on the way", "sub", "../other", "sub/b.txt"},
      {"a link to a file it would create", "c.txt", "../other/created.txt", "c.txt"},
  };
  for (const Case& c : cases) {
    const std::string link = dir / ("game/" + c.link), moved = link + ".moved";
    const bool existed = fs::exists(link);
    if (existed) fs::rename(link, moved);
    fs::create_symlink(c.target, link);
    const ChildResult run = Tool({"apply", dir / "release.patch", dir / "game"});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, "vex-patch: " + (dir / "release.patch") + ": the entry " + c.entry + " leads outside " +
                           (dir / "game") + " through a link\n")
        << c.what;
    ExpectNothingWritten();
    // When a.txt is the link, the real file waits under its moved name. Otherwise a.txt is the
    // first entry, and its old bytes show that the refusal came before any rebuilding.
    EXPECT_EQ(ReadFile(c.link == "a.txt" ? moved : dir / "game/a.txt"), std::string(5000, 'a')) << c.what;
    // Removes the link itself, not its target, and must come first: the sub folder can't be
    // renamed onto an existing link.
    fs::remove(link);
    if (existed) fs::rename(moved, link);
  }
  // With the links gone the same folder takes the patch; the 3 includes the created c.txt.
  const ChildResult run = Tool({"apply", dir / "release.patch", dir / "game"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(": 3 files rebuilt, 0 already up to date\n"), std::string::npos) << run.out;
}

TEST_F(Releases, TwoAppliesOfOneFolderAtOnceBothEndWithTheNewFiles) {
  VEX_E2E_REQUIRE();
  // All the children are made before the first Wait, so that their runs can overlap.
  std::vector<std::unique_ptr<KillableChild>> runs;
  for (int i = 0; i < 4; ++i)
    runs.emplace_back(new KillableChild({PatchToolPath(), "apply", dir / "release.patch", dir / "game"}));
  int rebuilt = 0;
  for (auto& run : runs) {
    const ChildResult result = run->Wait();
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    // Adds 1 only for a run that rebuilt all three files itself, so work split between two runs
    // would leave the sum at 0.
    rebuilt += result.out.find(": 3 files rebuilt, 0 already up to date\n") != std::string::npos;
  }
  // One of them rebuilt the files; the others found them new.
  EXPECT_EQ(rebuilt, 1);
  EXPECT_EQ(ReadFile(dir / "game/c.txt"), "created by the patch");
  EXPECT_EQ(ReadFile(dir / "game/sub/b.txt"), "changed" + std::string(7000, 'b'));
}

} // namespace
