// The POSIX side of the platform services: the registry as a folder tree,
// documents folders from the XDG settings and the account's home.

#include <Vex/OS.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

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

TEST(MessageBox, ReturnsOkWithoutADisplay) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(OS::MessageBox("Title", "text"), 1);
  testing::internal::GetCapturedStderr();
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
