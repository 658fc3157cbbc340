// The POSIX side of the platform services: the registry as a folder tree,
// documents folders from the XDG settings and the account's home.

#include <Vex/OS.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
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
  // Only the first line is compared, because the helper prints the path more than once.
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), home.Home() + "/Dokumente/My Games/Veldra Prototype/");
}

TEST(UserDataPath, FallsBackToTheAccountsHomeWithoutHOME) {
  SandboxHome home;
  ChildOptions options = home.Options();
  // An empty optional removes the variable from the child's environment, unlike an empty string,
  // which leaves it set. The path must then come from the account entry read below.
  options.environment["HOME"] = std::nullopt;
  ChildResult run = RunChild({HelperPath("core_probe"), "userdata"}, options);
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), std::string(account->pw_dir) + "/My Games/Veldra Prototype/");
}

TEST(AppDir, IsTheConfiguredConfigurationFolderOrTheOneInTheHome) {
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  struct Case {
    std::optional<std::string> home;
    std::optional<std::string> config;  // XDG_CONFIG_HOME
    std::string appDir;
  };
  // Trailing slashes are cut, but a lone "/" stays, since cutting it would leave no path at all.
  // An empty setting counts the same as an unset one.
  const Case cases[] = {
      {"/home/player", std::nullopt, "/home/player/.config"},
      {"/home/player//", "", "/home/player/.config"},
      {"/home/player", "/etc/player-settings//", "/etc/player-settings"},
      // A relative setting is not a folder the user named.
      {"/home/player", "settings", "/home/player/.config"},
      {"/home/player", "/", "/"},
      {std::nullopt, std::nullopt, std::string(account->pw_dir) + "/.config"},
  };
  for (const Case& c : cases) {
    ChildOptions options;
    // Both variables are set or removed in every case, so the values of the process running the
    // tests cannot leak into the result.
    options.environment["HOME"] = c.home;
    options.environment["XDG_CONFIG_HOME"] = c.config;
    ChildResult run = RunChild({HelperPath("core_probe"), "appdir"}, options);
    EXPECT_EQ(run.out, c.appDir + "\n") << c.home.value_or("(no HOME)") << " " << c.config.value_or("(unset)");
  }
}

TEST(MessageBox, ReturnsOkWithoutADisplay) {
  testing::internal::CaptureStderr();
  // The return value 1 means OK. The echoed text is captured only to keep it out of the test
  // output.
  EXPECT_EQ(OS::MessageBox("Title", "text"), 1);
  testing::internal::GetCapturedStderr();
}

// The registry store, in a private root.
class Registry : public testing::Test {
protected:
  void SetUp() override {
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    previous = std::getenv("VEX_REGISTRY_ROOT") ? std::getenv("VEX_REGISTRY_ROOT") : "";
    setenv("VEX_REGISTRY_ROOT", root.Path().c_str(), 1);
    // The key has to exist beforehand, because writing a value does not create it.
    std::filesystem::create_directories(root / "SOFTWARE/Halvane/Veldra Prototype");
  }
  void TearDown() override { setenv("VEX_REGISTRY_ROOT", previous.c_str(), 1); }

  // Backslashes separate the key's parts; on disk each part is a folder and each value a file
  // inside the last one.
  const std::string key = "SOFTWARE\\Halvane\\Veldra Prototype";
  TempDir root;
  std::string previous;
};

TEST_F(Registry, WritesAndReadsBack) {
  EXPECT_TRUE(OS::SetRegistryString(key, "Version", "1.0.0"));
  EXPECT_EQ(OS::GetRegistryString(key, "Version"), "1.0.0");
  EXPECT_TRUE(OS::SetRegistryString(key, "Version", "1.1.0"));
  EXPECT_EQ(OS::GetRegistryString(key, "Version"), "1.1.0");
  // The length of 6 takes in the terminating zero, which is stored with the five characters.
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
  // A value name becomes a file name, so one containing a path separator is refused; it would
  // otherwise lead out of the key's folder.
  EXPECT_FALSE(OS::SetRegistryString(key, "../escape", "x"));
}

TEST_F(Registry, TextsThatDoNotFitTheBufferReadEmpty) {
  const std::string dir = root / "SOFTWARE/Halvane/Veldra Prototype/";
  struct Case {
    std::string stored;
    std::string read;
  };
  // The limit is 1023 characters, whether or not a terminator is stored: 1023 read back whole,
  // 1024 read empty instead of being cut. A zero inside the data ends the text, so "ab", zero,
  // "cd" reads as "ab"; the explicit length 5 is needed to build that string past its zero.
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

TEST_F(Registry, AValueThatIsAPipeReadsEmptyAtOnce) {
  const std::string value = root / "SOFTWARE/Halvane/Veldra Prototype/Version";
  // Opening a pipe for reading normally blocks until a writer appears, so a plain open would hang
  // here.
  ASSERT_EQ(::mkfifo(value.c_str(), 0600), 0);
  std::promise<std::string> text;
  std::future<std::string> read = text.get_future();
  // The read runs on its own thread so that a blocked one fails the test instead of stopping the
  // whole run.
  std::thread reader([&] { text.set_value(OS::GetRegistryString(key, "Version")); });
  const bool atOnce = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // A read waiting for a writer ends once one has come and gone.
  if (!atOnce) ::close(::open(value.c_str(), O_WRONLY | O_NONBLOCK));
  // The thread uses locals by reference, so it must be finished before anything can leave the
  // test.
  reader.join();
  EXPECT_TRUE(atOnce);
  EXPECT_EQ(read.get(), "");
}

// The updater reads the registry, changes into the installation folder and
// writes it: a relative root names the same folder before and after.
TEST(RegistryRoot, ARelativeRootStaysTheFolderItNamedAtFirstUse) {
  TempDir dir;
  const std::string keyPath = "registry/SOFTWARE/Halvane/Veldra Prototype";
  std::filesystem::create_directories(dir / keyPath);
  WriteFile(dir / (keyPath + "/Version"), std::string("1.0.0", 6));
  // The folder it changes into has a registry of its own at the same relative path.
  std::filesystem::create_directories(dir / ("elsewhere/" + keyPath));
  // A decoy with another version: a root resolved again after the folder change would lead here.
  WriteFile(dir / ("elsewhere/" + keyPath + "/Version"), std::string("9.9.9", 6));
  ChildOptions options;
  options.workingDir = dir.Path();
  options.environment["VEX_REGISTRY_ROOT"] = "registry";
  ChildResult run = RunChild(
      {HelperPath("core_probe"), "registry-cd", "SOFTWARE\\Halvane\\Veldra Prototype", "Version", "1.1.0", "elsewhere"},
      options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "before 1.0.0\nset 1\nafter 1.1.0\n");
  // The printed lines alone do not settle it. If both the write and the second read went to the
  // decoy, the output would still say 1.1.0, so the two files are checked as well.
  EXPECT_EQ(ReadFile(dir / (keyPath + "/Version")), std::string("1.1.0", 6));
  EXPECT_EQ(ReadFile(dir / ("elsewhere/" + keyPath + "/Version")), std::string("9.9.9", 6));
}

} // namespace
