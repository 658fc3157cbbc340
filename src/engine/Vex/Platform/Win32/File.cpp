// Whole-file replacement on Windows: the bytes go to a temporary file in the
// same folder, are flushed to disk, and the temporary is moved over the old
// file in one step, so that a reader sees either the old or the new contents.
// Also the file checks and the opening of log files.

#include <Vex/Platform/Platform.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <string>

namespace Vex {
namespace Platform {
namespace {

const DWORD kWriteChunk = 1u << 20;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  // "C:\name" lives in "C:\", not in "C:" (the drive's working directory).
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, slash);
}

// The file a symbolic link at path finally names; path itself otherwise.
std::string FinalPath(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  const HANDLE file = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  char target[MAX_PATH];
  const DWORD length = ::GetFinalPathNameByHandleA(file, target, MAX_PATH, FILE_NAME_NORMALIZED);
  ::CloseHandle(file);
  if (length == 0 || length >= MAX_PATH) return path;
  std::string resolved(target, length);
  // "\\?\C:\..." names the same file as "C:\...".
  if (resolved.compare(0, 4, "\\\\?\\") == 0 && resolved.size() > 5 && resolved[5] == ':') resolved.erase(0, 4);
  return resolved;
}

// A new file beside target that nobody else uses, opened for writing.
HANDLE CreateTemporary(const std::string& target, std::string& temporary) {
  static unsigned counter = 0;
  const std::size_t slash = target.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string folder = FolderOf(target);
    temporary = folder + (folder.back() == '\\' ? "" : "\\") + TemporaryNameFor(name, ::GetCurrentProcessId(), counter++);
    const HANDLE file =
        ::CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size) {
    const DWORD chunk = size > kWriteChunk ? kWriteChunk : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

} // namespace

const char* const kPathSeparators = "\\/";

ReplaceResult ReplaceFileContents(const std::string& path, const void* data, std::size_t size) {
  const std::string target = FinalPath(path);
  const DWORD attributes = ::GetFileAttributesA(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return ReplaceResult::CannotOpen;
    // The old file must be writable by us; the handle is closed again before
    // the move, which needs every handle on it gone.
    const HANDLE old = ::CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old == INVALID_HANDLE_VALUE) return ReplaceResult::CannotOpen;
    ::CloseHandle(old);
  }

  // A new temporary in the target's folder; failing here means the folder
  // is missing or may not be written.
  std::string temporary;
  const HANDLE file = CreateTemporary(target, temporary);
  if (file == INVALID_HANDLE_VALUE) return ReplaceResult::CannotOpen;
  bool ok = WriteAll(file, data, size) && ::FlushFileBuffers(file);
  ok = ::CloseHandle(file) && ok;
  // The new file keeps the old one's attributes (hidden, archive...).
  if (ok && exists) ::SetFileAttributesA(temporary.c_str(), attributes & ~FILE_ATTRIBUTE_REPARSE_POINT);
  if (ok && ::MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return ReplaceResult::Ok;
  ::SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileA(temporary.c_str());
  return ReplaceResult::WriteFailed;
}

std::FILE* OpenLogFile(const std::string& path, LogOpening opening) {
  // The reparse point itself is opened, never what it names, and the
  // contents are kept until the file is known to be a plain one. Others may
  // read and write it meanwhile.
  const DWORD access = FILE_READ_ATTRIBUTES | (opening == LogOpening::Append ? FILE_APPEND_DATA : GENERIC_WRITE);
  const HANDLE file = path.empty() ? INVALID_HANDLE_VALUE
                                   : ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info) &&
            !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            info.nNumberOfLinks == 1;
  // A new handle stands at the file's start: its end there empties it.
  if (ok && opening == LogOpening::Truncate) ok = ::SetEndOfFile(file) != 0;
  const int fd = ok ? ::_open_osfhandle(reinterpret_cast<intptr_t>(file), opening == LogOpening::Append ? _O_APPEND : 0) : -1;
  if (fd < 0) {
    ::CloseHandle(file);
    return nullptr;
  }
  // Binary: the same bytes, "\n" line ends, as on every platform.
  ::_setmode(fd, _O_BINARY);
  std::FILE* stream = ::_fdopen(fd, opening == LogOpening::Append ? "ab" : "wb");
  if (!stream) ::_close(fd);
  return stream;
}

bool IsReadableFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

FileKind InspectFile(const std::string& path, unsigned long long& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty() || !::GetFileAttributesExA(FinalPath(path).c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileKind::Missing : FileKind::Other;
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::Other;
  size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return FileKind::Regular;
}

} // namespace Platform
} // namespace Vex
