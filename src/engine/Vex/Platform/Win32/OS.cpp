// The platform services on Windows: the machine-wide registry, message boxes,
// folders, and the crash-report pieces (minidumps, fatal-signal handlers).

#include <Vex/OS.h>

#include <Vex/Platform/Platform.h>

#include "DebugHelp.h"

#include <windows.h>

#include <io.h>
#include <shlobj.h>

// windows.h names the narrow or wide MessageBox by a macro; ours is OS::MessageBox.
#undef MessageBox

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

namespace Vex {
namespace OS {
namespace {

const DWORD kRegistryBufferSize = 1024;
const DWORD kWorkingDirBufferSize = 1024;

std::string FolderQuery(int folder) {
  char path[MAX_PATH];
  if (FAILED(::SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path))) return std::string();
  return std::string(path);
}

std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

// The name in the narrow code page; false when some character has no exact
// counterpart there.
bool Narrow(const wchar_t* name, std::string& narrow) {
  if (!name[0]) return false;
  BOOL lossy = FALSE;
  const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, -1, nullptr, 0, nullptr, &lossy);
  if (length <= 1 || lossy) return false;
  std::string text(static_cast<std::size_t>(length), '\0');
  if (::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, -1, &text[0], length, nullptr, &lossy) != length || lossy)
    return false;
  text.resize(static_cast<std::size_t>(length - 1));
  narrow = text;
  return true;
}

std::string EntryName(const WIN32_FIND_DATAW& entry) {
  std::string name;
  if (Narrow(entry.cFileName, name)) return name;
  if (Narrow(entry.cAlternateFileName, name)) return name;
  return "?";
}

void OnFatalSignal(int) { HandleFatalSignal(); }
void OnTerminate() { HandleFatalSignal(); }
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS*) { HandleFatalSignal(); }

} // namespace

std::string GetRegistryString(const std::string& key, const std::string& name) {
  HKEY handle;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return std::string();
  char buffer[kRegistryBufferSize];
  DWORD size = kRegistryBufferSize;
  const LONG status = ::RegQueryValueExA(handle, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  ::RegCloseKey(handle);
  if (status != ERROR_SUCCESS || size > kRegistryBufferSize) return std::string();
  const std::size_t length = ::strnlen(buffer, size);
  // A text that fills the buffer without its terminating zero does not fit.
  if (length >= kRegistryBufferSize) return std::string();
  return std::string(buffer, length);
}

bool SetRegistryString(const std::string& key, const std::string& name, const std::string& value) {
  HKEY handle;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS) return false;
  const LONG status = ::RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>(value.size() + 1));
  ::RegCloseKey(handle);
  return status == ERROR_SUCCESS;
}

int MessageBox(const std::string& title, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  std::fflush(stderr);
  return ::MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK);
}

void ChangeDir(const std::string& path) {
  if (!::SetCurrentDirectoryA(path.c_str())) {
    // The working directory stays as it was; the caller is not told.
  }
}

void CreateDir(const std::string& path) { ::CreateDirectoryA(path.c_str(), nullptr); }

std::string GetWorkingDir() {
  char buffer[kWorkingDirBufferSize];
  const DWORD length = ::GetCurrentDirectoryA(kWorkingDirBufferSize, buffer);
  if (length == 0 || length >= kWorkingDirBufferSize) return std::string();
  return std::string(buffer, length);
}

std::string GetDocumentsDir() { return FolderQuery(CSIDL_PERSONAL); }

std::string GetAppDir() { return FolderQuery(CSIDL_APPDATA); }

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  if (path.empty()) return names;
  char absolute[MAX_PATH];
  const DWORD length = ::GetFullPathNameA(path.c_str(), MAX_PATH, absolute, nullptr);
  if (length == 0 || length >= MAX_PATH) return names;
  std::string pattern(absolute, length);
  const char last = pattern.back();
  if (last != '/' && last != '\\' && last != ':') pattern += '\\';
  pattern += '*';

  WIN32_FIND_DATAW entry;
  const HANDLE find = ::FindFirstFileW(Widen(pattern).c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(EntryName(entry));
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return names;
}

void WriteDump(const std::string& fileName) {
  const HANDLE file = ::CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  Platform::DebugHelp help;
  auto writeDump = help.Find<decltype(::MiniDumpWriteDump)>("MiniDumpWriteDump");
  if (file == INVALID_HANDLE_VALUE) return;
  // Threads, stacks and the module list; no heap, no exception, no user streams.
  if (writeDump)
    writeDump(::GetCurrentProcess(), ::GetCurrentProcessId(), file, MiniDumpNormal, nullptr, nullptr, nullptr);
  // The file is closed before the library goes.
  ::CloseHandle(file);
}

void ConfigureSignalHandlers() {
  std::signal(SIGSEGV, OnFatalSignal);
  ::SetUnhandledExceptionFilter(OnUnhandledException);
  // An exception that nothing catches ends in std::terminate, not in the filter.
  std::set_terminate(OnTerminate);
}

} // namespace OS

int Platform::ReadInputCharacter() {
  unsigned char c = 0;
  return _read(0, &c, 1) == 1 ? c : -1;
}

} // namespace Vex
