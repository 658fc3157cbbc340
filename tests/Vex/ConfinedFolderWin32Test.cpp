// ConfinedFolder on Windows against a folder on the way that is a link: one
// that leads outside is refused like "..", one that stays inside is
// followed. Wine shows a symbolic link to a folder of its Unix side as a
// reparse point, while its CreateSymbolicLinkA makes nothing; there the
// links are made by the system's own ln. (Wine shows no reparse point for a
// link to a file, so linked files are tested on POSIX systems only.)

#include <Vex/AutoPtr.h>
#include <Vex/ConfinedFolder.h>

#include "support/Bytes.h"
#include "support/ConfinedFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace Vex;
using namespace VexTest;
namespace fs = std::filesystem;

namespace {

bool IsReparsePoint(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Wine's name of path on its Unix side; empty elsewhere.
std::string UnixName(const std::string& path) {
  typedef char*(CDECL * UnixFileName)(LPCWSTR);
  const FARPROC found = ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
  if (!found) return std::string();
  const std::wstring wide = fs::path(path).make_preferred().wstring();
  char* name = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(found))(wide.c_str());
  if (!name) return std::string();
  const std::string result(name);
  ::HeapFree(::GetProcessHeap(), 0, name);
  return result;
}

// Runs a program of Wine's Unix side (Wine starts those too) and waits.
bool RunUnixProgram(const char* program, std::string commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!::CreateProcessA(program, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  ::WaitForSingleObject(process.hProcess, 30000);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

// A link at link to the folder target (relative to the link's folder, with
// "/" separators); false when this system makes none that shows as one.
bool MakeFolderLink(const std::string& target, const std::string& link) {
  std::string windowsTarget = target;
  for (char& c : windowsTarget)
    if (c == '/') c = '\\';
  if (::CreateSymbolicLinkA(link.c_str(), windowsTarget.c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      IsReparsePoint(link))
    return true;
  const std::string unixLink = UnixName(link);
  if (unixLink.empty() || !RunUnixProgram("Z:\\bin\\ln", "ln -s " + target + " " + unixLink)) return false;
  // The Windows process that stands for the program may end before it does.
  for (int i = 0; i < 100 && !IsReparsePoint(link); ++i) ::Sleep(50);
  return IsReparsePoint(link);
}

// Removes a link MakeFolderLink made, never what it leads to.
void RemoveFolderLink(const std::string& link) {
  if (::RemoveDirectoryA(link.c_str())) return;
  const std::string unixLink = UnixName(link);
  if (unixLink.empty() || !RunUnixProgram("Z:\\bin\\rm", "rm -f " + unixLink)) return;
  for (int i = 0; i < 100 && ::GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) ::Sleep(50);
}

// A folder link out of the installation and one that stays inside.
class FolderLinks : public GameBesideOther {
protected:
  void SetUp() override {
    GameBesideOther::SetUp();
    for (const auto& link : {std::make_pair("../other", "folder-out"), std::make_pair("data", "inside-folder")}) {
      if (!MakeFolderLink(link.first, dir / ("game/" + std::string(link.second))))
        GTEST_SKIP() << "this system makes no folder links for a test";
      made.push_back(dir / ("game/" + std::string(link.second)));
    }
  }
  void TearDown() override {
    for (const std::string& link : made) RemoveFolderLink(link);
  }
  std::vector<std::string> made;
};

TEST_F(FolderLinks, AFolderLinkOutOfTheFolderIsRefusedForEveryOperation) {
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir / "game");
  for (const char* path : {"folder-out/secret", "folder-out/new", "folder-out\\secret"})
    ExpectRefusedAsOutside(*folder, path);
  ExpectOtherUntouched();
}

TEST_F(FolderLinks, AFolderLinkThatStaysInsideIsFollowed) {
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir / "game");
  Array<uchar> bytes;
  uint64 size = 0;
  EXPECT_EQ(folder->Inspect("inside-folder/real.pak", size), ConfinedFolder::kOk);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(folder->Read("inside-folder/real.pak", bytes, 100), ConfinedFolder::kOk);
  EXPECT_EQ(ToText(&bytes), "inside bytes");
  EXPECT_EQ(folder->Replace("inside-folder/real.pak", "new bytes", 9), ConfinedFolder::kOk);
  EXPECT_EQ(ReadFile(dir / "game/data/real.pak"), "new bytes");
  EXPECT_EQ(folder->Replace("inside-folder/added.pak", "added", 5), ConfinedFolder::kOk);
  EXPECT_EQ(ReadFile(dir / "game/data/added.pak"), "added");
  EXPECT_EQ(folder->CreateParentFolders("inside-folder/deeper/x"), ConfinedFolder::kOk);
  EXPECT_TRUE(fs::is_directory(dir / "game/data/deeper"));
  EXPECT_TRUE(IsReparsePoint(dir / "game/inside-folder"));
  ExpectOtherUntouched();
}

} // namespace
