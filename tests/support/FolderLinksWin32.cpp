/*
 * Tries the Windows call for making or removing a folder link first, then falls back to a Unix
 * program started through Wine. UnixName supplies the paths for that fallback, and its empty
 * result ends the attempt. Success is judged by what the file system shows, since neither the
 * first call's result nor the program's start proves that a link exists.
 */
#include "support/FolderLinks.h"

#include <windows.h>

#include <filesystem>

namespace VexTest {

namespace fs = std::filesystem;

namespace {

bool IsReparsePoint(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  // The invalid value has every bit set, so without the first test a missing path would pass as a
  // reparse point.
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
  // Copied before the buffer goes back to the process heap.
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
  // True means only that the program started: its exit code is not read, and the wait gives up
  // after 30 seconds.
  return true;
}

} // namespace

bool MakeFolderLink(const std::string& target, const std::string& link) {
  std::string windowsTarget = target;
  for (char& c : windowsTarget)
    if (c == '/') c = '\\';
  if (::CreateSymbolicLinkA(link.c_str(), windowsTarget.c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      IsReparsePoint(link))
    return true;
  const std::string unixLink = UnixName(link);
  // A relative target stays as it is, because a link resolves it from its own folder.
  const std::string unixTarget = fs::path(target).is_absolute() ? UnixName(target) : target;
  if (unixLink.empty() || unixTarget.empty() || !RunUnixProgram("Z:\\bin\\ln", "ln -s " + unixTarget + " " + unixLink))
    return false;
  // The Windows process that stands for the program may end before it does.
  for (int i = 0; i < 100 && !IsReparsePoint(link); ++i) ::Sleep(50);
  return IsReparsePoint(link);
}

void RemoveFolderLink(const std::string& link) {
  if (::RemoveDirectoryA(link.c_str())) return;
  const std::string unixLink = UnixName(link);
  if (unixLink.empty() || !RunUnixProgram("Z:\\bin\\rm", "rm -f " + unixLink)) return;
  // Waits up to 100 times 50 ms, 5 seconds in all, for the name to disappear.
  for (int i = 0; i < 100 && ::GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) ::Sleep(50);
}

} // namespace VexTest
