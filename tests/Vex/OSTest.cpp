/*
 * Checks string splitting, the fixed resource paths, folder listing, creation and changing, the
 * user data path and the message box's text output. The folder tests work in temporary
 * directories, and the one that changes the process-wide working directory restores it before its
 * final comparison. The user data test runs a helper in a child process with a sandboxed home,
 * then compares what it printed and the folder it left behind.
 */
#include <Vex/OS.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

TEST(StringSplit, AppendsThePiecesBetweenDelimiters) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  // A delimiter at the end adds no empty piece, but one at the start or beside another does:
  // "a,,b," gives three pieces, not four.
  const Case cases[] = {
      {"a,,b,", {"a", "", "b"}},
      {"", {}},
      {"one", {"one"}},
      {",lead", {"", "lead"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> pieces;
    StringSplit(c.text, pieces, ',');
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }
  std::vector<std::string> kept = {"kept"};
  StringSplit("x", kept, ',');
  EXPECT_EQ(kept, (std::vector<std::string>{"kept", "x"}));
}

TEST(ResourcePaths, HaveTheirFixedValues) {
  EXPECT_EQ(GetResourcePath(), "./");
  EXPECT_EQ(kGameDataPath, "gamedata/");
  EXPECT_EQ(kFontPath, "fonts/");
  EXPECT_EQ(kGeneratedTexturePath, "textures/gen/");
  EXPECT_EQ(kMeshPath, "meshes/");
  EXPECT_EQ(kMusicPath, "sounds/music/");
  EXPECT_EQ(kScreenshotPath, "../screenshots/");
  EXPECT_EQ(kShaderPath, "shaders/");
  EXPECT_EQ(kSoundPath, "sounds/");
  EXPECT_EQ(kTexturePath, "textures/");
}

TEST(ListDir, ListsEveryEntryWithDotAndDotDot) {
  TempDir dir;
  WriteFile(dir / "file.txt", "x");
  std::filesystem::create_directory(dir / "sub");
  for (const std::string& path : {dir.Path(), dir.Path() + "/"}) {
    std::vector<std::string> names = OS::ListDir(path);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "file.txt", "sub"})) << path;
  }
  EXPECT_TRUE(OS::ListDir("").empty());
  EXPECT_TRUE(OS::ListDir(dir / "missing").empty());
}

TEST(WorkingDir, ChangesAndIgnoresAMissingFolder) {
  TempDir dir;
  const std::string before = OS::GetWorkingDir();
  ASSERT_FALSE(before.empty());
  OS::ChangeDir(dir.Path());
  // Kept as the system reports it, since that spelling may differ from the temporary path, for
  // example through a symbolic link. The last check therefore compares canonical forms.
  const std::string inside = OS::GetWorkingDir();
  OS::ChangeDir(dir / "missing");
  EXPECT_EQ(OS::GetWorkingDir(), inside);
  OS::ChangeDir(before);
  EXPECT_EQ(std::filesystem::canonical(inside), std::filesystem::canonical(dir.Path()));
}

TEST(CreateDir, CreatesOneLevelOnly) {
  TempDir dir;
  OS::CreateDir(dir / "a");
  OS::CreateDir(dir / "a");  // existing: ignored
  // The parent b does not exist, so nothing may be created, not even b itself.
  OS::CreateDir(dir / "b/c");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a"));
  EXPECT_FALSE(FileExists(dir / "b"));
}

TEST(UserDataPath, IsTheDocumentsFolderWithTheProductFolderCreatedOnce) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("core_probe"), "userdata"}, home.Options());
  const std::string expected = home.Home() + "/My Games/Veldra Prototype/";
  // The helper prints the path twice: the second result, with the folder already there, must equal
  // the first.
  EXPECT_EQ(run.out, expected + "\n" + expected + "\n");
  EXPECT_TRUE(std::filesystem::is_directory(expected));
}

TEST(MessageBox, EchoesTitleAndTextWithoutADisplay) {
  testing::internal::CaptureStderr();
  OS::MessageBox("Title", "two\nlines");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Title: two\nlines\n");
}

} // namespace
