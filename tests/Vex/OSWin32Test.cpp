// The Windows side of the platform services: the machine-wide registry, the
// shell's folder queries and directory names outside the narrow code page.

#include <Vex/OS.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

// A key of its own under HKEY_LOCAL_MACHINE\SOFTWARE for each test, made here
// (the engine never creates keys) and removed with its values afterwards.
class Registry : public testing::Test {
protected:
  void SetUp() override {
    key = "SOFTWARE\\Vex Tests\\" + std::to_string(::GetCurrentProcessId()) + "-" +
          testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    if (handle) ::RegCloseKey(handle);
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str());
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
  }

  void Store(const char* name, DWORD type, const std::string& bytes) {
    ASSERT_EQ(::RegSetValueExA(handle, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                               static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  }

  std::string key;
  HKEY handle = nullptr;
};

TEST_F(Registry, WritesAStringWithItsTerminatorAndReadsItBack) {
  EXPECT_TRUE(OS::SetRegistryString(key, "Version", "1.0.0"));
  EXPECT_EQ(OS::GetRegistryString(key, "Version"), "1.0.0");
  EXPECT_TRUE(OS::SetRegistryString(key, "Version", "1.1.0"));
  EXPECT_EQ(OS::GetRegistryString(key, "Version"), "1.1.0");

  DWORD type = 0, size = 0;
  char stored[16] = {};
  size = sizeof stored;
  ASSERT_EQ(::RegQueryValueExA(handle, "Version", nullptr, &type, reinterpret_cast<BYTE*>(stored), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::string(stored, size), std::string("1.1.0", 6));
  // Key and value names ignore letter case.
  std::string upper = key;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  EXPECT_EQ(OS::GetRegistryString(upper, "VERSION"), "1.1.0");
}

TEST_F(Registry, ReadsValuesWrittenByOtherTools) {
  // The game's installer may leave any string type; the read does not ask.
  Store("Path", REG_EXPAND_SZ, std::string("C:\\Games\\Veldra", 16));
  EXPECT_EQ(OS::GetRegistryString(key, "Path"), "C:\\Games\\Veldra");
}

TEST_F(Registry, MissingKeysAndValuesReadEmpty) {
  EXPECT_EQ(OS::GetRegistryString(key, "Path"), "");
  EXPECT_EQ(OS::GetRegistryString(key + "\\Missing", "Version"), "");
  EXPECT_EQ(OS::GetRegistryString("", "Missing"), "");
}

TEST_F(Registry, WritingToAMissingKeyFailsAndCreatesNothing) {
  const std::string missing = key + "\\Other";
  EXPECT_FALSE(OS::SetRegistryString(missing, "Version", "1.0.0"));
  HKEY probe;
  EXPECT_NE(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, missing.c_str(), 0, KEY_QUERY_VALUE, &probe), ERROR_SUCCESS);
}

TEST_F(Registry, TextsThatDoNotFitTheBufferReadEmpty) {
  struct Case {
    DWORD type;
    std::string stored;
    std::string read;
  };
  const Case cases[] = {
      {REG_SZ, std::string(1023, 'a') + '\0', std::string(1023, 'a')},
      {REG_SZ, std::string(1024, 'a') + '\0', ""},
      {REG_SZ, std::string(2000, 'a') + '\0', ""},
      {REG_BINARY, std::string(1023, 'a'), std::string(1023, 'a')},
      {REG_BINARY, std::string(1024, 'a'), ""},
      {REG_BINARY, std::string("ab\0cd", 5), "ab"},
      {REG_SZ, std::string(1, '\0'), ""},
  };
  for (const Case& c : cases) {
    Store("Value", c.type, c.stored);
    EXPECT_EQ(OS::GetRegistryString(key, "Value"), c.read) << c.stored.size();
  }
}

TEST(UserDataPath, StartsAtTheDriveRootWhenTheDocumentsQueryFails) {
  // The test prefix resolves the documents folder from VEX_TEST_DOCUMENTS;
  // without it the query fails and the folders go to the root of the
  // current drive (under Wine: wherever "/My Games/" leads). Whatever the
  // child makes there is removed again.
  SandboxHome home;
  ChildOptions options = home.Options();
  options.environment["VEX_TEST_DOCUMENTS"] = std::nullopt;
  options.workingDir = home.Home();
  const bool existed = ::GetFileAttributesA("/My Games") != INVALID_FILE_ATTRIBUTES;
  ChildResult run = RunChild({HelperPath("core_probe"), "userdata"}, options);
  EXPECT_EQ(run.out, "/My Games/Veldra Prototype/\n/My Games/Veldra Prototype/\n");
  if (!existed) {
    ::RemoveDirectoryA("/My Games/Veldra Prototype");
    ::RemoveDirectoryA("/My Games");
  }
}

TEST(FolderQueries, NameExistingFoldersWithoutATrailingSeparator) {
  for (const std::string& folder : {OS::GetAppDir(), OS::GetDocumentsDir()}) {
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_NE(folder.back(), '\\') << folder;
  }
}

// A file created under its wide name, for names the narrow code page lacks.
void CreateWide(const std::wstring& path, const std::string& bytes) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
}

bool InCodePage(const std::wstring& name) {
  BOOL lossy = FALSE;
  return ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, nullptr, &lossy) > 0 && !lossy;
}

TEST(ListDir, NamesOutsideTheCodePageAreListedByTheirShortNames) {
  const std::wstring foreign = L"\u6587\u4ef6 with a long name.txt";
  if (InCodePage(foreign)) GTEST_SKIP() << "the narrow code page " << ::GetACP() << " holds every character";
  TempDir dir;
  std::wstring folder(dir.Path().begin(), dir.Path().end());
  CreateWide(folder + L"\\" + foreign, "foreign");

  std::vector<std::string> names = OS::ListDir(dir.Path());
  names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& name) { return name == "." || name == ".."; }),
              names.end());
  ASSERT_EQ(names.size(), 1u);
  // The short name is plain text that opens the same file.
  EXPECT_NE(names[0], "?");
  EXPECT_TRUE(std::all_of(names[0].begin(), names[0].end(), [](char c) { return c > 32 && c < 127; })) << names[0];
  EXPECT_EQ(ReadFile(dir / names[0]), "foreign");
}

TEST(ListDir, NamesInTheCodePageAreListedAsTheyAre) {
  const std::wstring accented = L"caf\u00e9.txt";
  if (!InCodePage(accented)) GTEST_SKIP() << "the narrow code page " << ::GetACP() << " lacks the letter";
  TempDir dir;
  std::wstring folder(dir.Path().begin(), dir.Path().end());
  CreateWide(folder + L"\\" + accented, "accented");

  std::vector<std::string> names = OS::ListDir(dir.Path());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 3u);
  wchar_t wide[MAX_PATH] = {};
  ASSERT_GT(::MultiByteToWideChar(CP_ACP, 0, names[2].c_str(), -1, wide, MAX_PATH), 0);
  EXPECT_EQ(std::wstring(wide), accented);
  EXPECT_EQ(ReadFile(dir / names[2]), "accented");
}

} // namespace
