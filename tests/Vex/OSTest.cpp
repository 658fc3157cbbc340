#include <Vex/OS.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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
  OS::CreateDir(dir / "b/c");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a"));
  EXPECT_FALSE(FileExists(dir / "b"));
}

TEST(UserDataPath, IsTheDocumentsFolderWithTheProductFolderCreatedOnce) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("core_probe"), "userdata"}, home.Options());
  const std::string expected = home.Home() + "/My Games/Veldra Prototype/";
  EXPECT_EQ(run.out, expected + "\n" + expected + "\n");
  EXPECT_TRUE(std::filesystem::is_directory(expected));
}

TEST(UserDataPath, FollowsAConfiguredDocumentsFolder) {
  SandboxHome home;
  std::filesystem::create_directories(home.Home() + "/.config");
  std::filesystem::create_directories(home.Home() + "/Dokumente");
  WriteFile(home.Home() + "/.config/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  ChildResult run = RunChild({HelperPath("core_probe"), "userdata"}, home.Options());
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), home.Home() + "/Dokumente/My Games/Veldra Prototype/");
}

TEST(UserDataPath, FallsBackToTheAccountsHomeWithoutHOME) {
  SandboxHome home;
  ChildOptions options = home.Options();
  options.environment["HOME"] = std::nullopt;
  ChildResult run = RunChild({HelperPath("core_probe"), "userdata"}, options);
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), std::string(account->pw_dir) + "/My Games/Veldra Prototype/");
}

TEST(MessageBox, EchoesTitleAndTextAndReturnsOkWithoutADisplay) {
  testing::internal::CaptureStderr();
  const int result = OS::MessageBox("Title", "two\nlines");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Title: two\nlines\n");
  EXPECT_EQ(result, 1);
}

// The registry store, in a private root.
class Registry : public testing::Test {
protected:
  void SetUp() override {
    previous = std::getenv("VEX_REGISTRY_ROOT") ? std::getenv("VEX_REGISTRY_ROOT") : "";
    setenv("VEX_REGISTRY_ROOT", root.Path().c_str(), 1);
    std::filesystem::create_directories(root / "SOFTWARE/Halvane/Veldra Prototype");
  }
  void TearDown() override { setenv("VEX_REGISTRY_ROOT", previous.c_str(), 1); }

  const std::string key = "SOFTWARE\\Halvane\\Veldra Prototype";
  TempDir root;
  std::string previous;
};

TEST_F(Registry, WritesAndReadsBack) {
  EXPECT_TRUE(OS::SetRegistryString(key, "Version", "1.0.0"));
  EXPECT_EQ(OS::GetRegistryString(key, "Version"), "1.0.0");
  EXPECT_TRUE(OS::SetRegistryString(key, "Version", "1.1.0"));
  EXPECT_EQ(OS::GetRegistryString(key, "Version"), "1.1.0");
  EXPECT_EQ(ReadFile(root / "SOFTWARE/Halvane/Veldra Prototype/Version"), std::string("1.1.0", 6));
  // Key and value names ignore letter case, as the registry does.
  EXPECT_EQ(OS::GetRegistryString("software\\HALVANE\\veldra prototype", "VERSION"), "1.1.0");
}

TEST_F(Registry, MissingKeysAndValuesReadEmpty) {
  EXPECT_EQ(OS::GetRegistryString(key, "Path"), "");
  EXPECT_EQ(OS::GetRegistryString("SOFTWARE\\Nobody", "Version"), "");
  EXPECT_EQ(OS::GetRegistryString("SOFTWARE\\..\\SOFTWARE\\Halvane\\Veldra Prototype", "Version"), "");
}

TEST_F(Registry, WritingToAMissingKeyFailsAndCreatesNothing) {
  EXPECT_FALSE(OS::SetRegistryString("SOFTWARE\\Halvane\\Other", "Version", "1.0.0"));
  EXPECT_FALSE(FileExists(root / "SOFTWARE/Halvane/Other"));
  EXPECT_FALSE(OS::SetRegistryString(key, "../escape", "x"));
}

TEST_F(Registry, TextsThatDoNotFitTheBufferReadEmpty) {
  const std::string dir = root / "SOFTWARE/Halvane/Veldra Prototype/";
  struct Case {
    std::string stored;
    std::string read;
  };
  const Case cases[] = {
      {std::string(1023, 'a') + '\0', std::string(1023, 'a')},
      {std::string(1024, 'a') + '\0', ""},
      {std::string(1023, 'a'), std::string(1023, 'a')},
      {std::string(1024, 'a'), ""},
      {std::string(2000, 'a'), ""},
      {std::string("ab\0cd", 5), "ab"},
      {"", ""},
  };
  for (const Case& c : cases) {
    WriteFile(dir + "Value", c.stored);
    EXPECT_EQ(OS::GetRegistryString(key, "Value"), c.read) << c.stored.size();
  }
}

} // namespace
