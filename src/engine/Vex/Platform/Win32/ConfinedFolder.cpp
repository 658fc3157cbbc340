// Confined folders on Windows. A path is walked one component at a time
// from the folder; a component that is a reparse point (a symbolic link or a
// junction) is followed only when the folder it finally names, read from an
// open handle, lies below the folder. Every folder on the way, and every link
// itself, is held open without delete sharing while the operation runs, so
// that none of them can be renamed, removed or swapped for a link in the
// meantime; a file is read from the handle whose final path was checked.
// The lock is a named mutex in the Global namespace, named after the
// folder's final path; a mutex another user's elevated process holds cannot
// even be opened (ERROR_ACCESS_DENIED), which counts as held.

#include <Vex/ConfinedFolder.h>

#include <Vex/Platform/Platform.h>

#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

namespace Vex {

struct ConfinedFolder::Handle {
  std::string path;
  std::string final;  // the folder's final path, without the "\\?\" prefix
  HANDLE folder = INVALID_HANDLE_VALUE;
  HANDLE mutex = nullptr;
  bool locked = false;
};

namespace {

const char* const kSeparators = "\\/";

// Handles closed together when an operation ends.
class Pins {
public:
  Pins() = default;
  Pins(const Pins&) = delete;
  Pins& operator=(const Pins&) = delete;
  ~Pins() {
    for (HANDLE handle : handles) ::CloseHandle(handle);
  }
  void Add(HANDLE handle) { handles.push_back(handle); }

private:
  std::vector<HANDLE> handles;
};

// Opens what is at path for reading attributes, following links or not;
// shared for reading and writing but not for deletion.
HANDLE OpenPinned(const std::string& path, bool followLinks) {
  return ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

std::string FinalPathOf(HANDLE handle) {
  char buffer[MAX_PATH * 4];
  const DWORD length = ::GetFinalPathNameByHandleA(handle, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= sizeof buffer) return std::string();
  std::string path(buffer, length);
  // "\\?\C:\..." names the same file as "C:\...".
  if (path.compare(0, 4, "\\\\?\\") == 0 && path.size() > 5 && path[5] == ':') path.erase(0, 4);
  return path;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Whether path is the folder or lies below it (names compare without case).
bool IsBeneath(const std::string& path, const std::string& folder) {
  const std::string p = Lower(path), f = Lower(folder);
  if (p == f) return true;
  const std::string prefix = f.back() == '\\' ? f : f + "\\";
  return p.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(kSeparators, start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

// Walks path from the folder: the full path it names (links followed while
// they stay below the folder), with every folder and link on the way pinned.
// A missing last component is fine (exists then says so); a missing folder
// on the way is kMissing.
ConfinedFolder::Status Resolve(const std::string& folder, const std::string& path, Pins& pins, std::string& resolved,
                               bool& exists) {
  if (!ConfinedFolder::IsPlainRelativePath(path)) return ConfinedFolder::kOutside;
  const std::vector<std::string> parts = Components(path);
  if (parts.empty()) return ConfinedFolder::kNotAFile;
  std::string current = folder;
  exists = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string next = current + "\\" + parts[i];
    const DWORD attributes = ::GetFileAttributesA(next.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return ConfinedFolder::kCannotOpen;
      if (!last) return ConfinedFolder::kMissing;
      exists = false;
      resolved = next;
      return ConfinedFolder::kOk;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // The link itself stays where it is while it is held.
      const HANDLE link = OpenPinned(next, false);
      if (link == INVALID_HANDLE_VALUE) return ConfinedFolder::kCannotOpen;
      pins.Add(link);
      const HANDLE target = OpenPinned(next, true);
      if (target == INVALID_HANDLE_VALUE) {
        // A link to nothing: whatever it would create could be outside.
        return ConfinedFolder::kOutside;
      }
      pins.Add(target);
      const std::string finalPath = FinalPathOf(target);
      if (finalPath.empty() || !IsBeneath(finalPath, folder)) return ConfinedFolder::kOutside;
      current = finalPath;
    } else {
      if (!last) {
        const HANDLE pinned = OpenPinned(next, false);
        if (pinned == INVALID_HANDLE_VALUE) return ConfinedFolder::kCannotOpen;
        pins.Add(pinned);
      }
      current = next;
    }
    if (!last && !(::GetFileAttributesA(current.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) return ConfinedFolder::kMissing;
  }
  resolved = current;
  return ConfinedFolder::kOk;
}

// Resolve for a file that must be there already.
ConfinedFolder::Status ResolveExisting(const std::string& folder, const std::string& path, Pins& pins,
                                       std::string& resolved) {
  bool exists = false;
  const ConfinedFolder::Status status = Resolve(folder, path, pins, resolved, exists);
  return status == ConfinedFolder::kOk && !exists ? ConfinedFolder::kMissing : status;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(kSeparators);
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(kSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A 64-bit FNV-1a of the text, in hexadecimal: names the folder's mutex.
std::string HashName(const std::string& text) {
  unsigned long long hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  static const char digits[] = "0123456789abcdef";
  std::string name(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) name[static_cast<std::size_t>(i)] = digits[hash & 15];
  return name;
}

} // namespace

ConfinedFolder::ConfinedFolder(Handle* handle) : handle(handle) {}

ConfinedFolder::~ConfinedFolder() {
  if (handle->mutex) {
    if (handle->locked) ::ReleaseMutex(handle->mutex);
    ::CloseHandle(handle->mutex);
  }
  if (handle->folder != INVALID_HANDLE_VALUE) ::CloseHandle(handle->folder);
  delete handle;
}

ConfinedFolder* ConfinedFolder::Open(const std::string& path, std::string& error) {
  const HANDLE folder = OpenPinned(path.empty() ? "." : path, true);
  if (folder == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    error = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? "no such folder" : "cannot be opened";
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION information;
  const std::string final = FinalPathOf(folder);
  if (!::GetFileInformationByHandle(folder, &information) ||
      !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || final.empty()) {
    ::CloseHandle(folder);
    error = "not a folder";
    return nullptr;
  }
  Handle* handle = new Handle();
  handle->path = path;
  handle->final = final;
  handle->folder = folder;
  return new ConfinedFolder(handle);
}

const std::string& ConfinedFolder::GetPath() const { return handle->path; }

bool ConfinedFolder::MakeWorkingDirectory() const { return ::SetCurrentDirectoryA(handle->final.c_str()) != 0; }

ConfinedFolder::LockResult ConfinedFolder::Acquire(bool wait, std::string& error) {
  if (handle->locked) return kLocked;
  if (!handle->mutex) {
    const std::string name = "Global\\vex-folder-" + HashName(Lower(handle->final));
    handle->mutex = ::CreateMutexA(nullptr, FALSE, name.c_str());
    if (!handle->mutex) {
      if (::GetLastError() == ERROR_ACCESS_DENIED) return kHeld;
      error = "cannot create the lock " + name;
      return kLockFailed;
    }
  }
  switch (::WaitForSingleObject(handle->mutex, wait ? INFINITE : 0)) {
  case WAIT_OBJECT_0:
  case WAIT_ABANDONED:  // its holder ended without releasing it
    handle->locked = true;
    return kLocked;
  case WAIT_TIMEOUT:
    return kHeld;
  default:
    error = "cannot wait for the lock";
    return kLockFailed;
  }
}

ConfinedFolder::Status ConfinedFolder::Inspect(const std::string& path, uint64& size) const {
  Pins pins;
  std::string resolved;
  const Status status = ResolveExisting(handle->final, path, pins, resolved);
  if (status != kOk) return status;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(resolved.c_str(), GetFileExInfoStandard, &data)) return kCannotOpen;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return kNotAFile;
  size = (static_cast<uint64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return kOk;
}

ConfinedFolder::Status ConfinedFolder::Read(const std::string& path, Array<uchar>& bytes, uint64 limit) const {
  Pins pins;
  std::string resolved;
  const Status status = ResolveExisting(handle->final, path, pins, resolved);
  if (status != kOk) return status;
  if (::GetFileAttributesA(resolved.c_str()) & FILE_ATTRIBUTE_DIRECTORY) return kNotAFile;
  const HANDLE file = ::CreateFileA(resolved.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_ACCESS_DENIED ? kCannotOpen : kFailed;
  Pins owner;
  owner.Add(file);
  // The file this handle reads is the one checked, whatever the path now names.
  const std::string finalPath = FinalPathOf(file);
  if (finalPath.empty() || !IsBeneath(finalPath, handle->final)) return kOutside;
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(file, &information)) return kFailed;
  if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return kNotAFile;
  const uint64 size = (static_cast<uint64>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  if (size > limit || size > 0xFFFFFFFFull) return kTooLarge;
  Array<uchar> read(Array<uchar>::Uninitialised(static_cast<uint>(size)));
  std::size_t done = 0;
  while (done < read.size) {
    const DWORD chunk = read.size - done > (1u << 20) ? (1u << 20) : static_cast<DWORD>(read.size - done);
    DWORD got = 0;
    if (!::ReadFile(file, read.data + done, chunk, &got, nullptr) || got == 0) return kFailed;
    done += got;
  }
  bytes.Swap(read);
  return kOk;
}

ConfinedFolder::Status ConfinedFolder::Replace(const std::string& path, const void* data, std::size_t size) const {
  Pins pins;
  std::string resolved;
  bool exists = false;
  const Status status = Resolve(handle->final, path, pins, resolved, exists);
  if (status != kOk) return status;
  if (exists && (::GetFileAttributesA(resolved.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) return kNotAFile;
  switch (Platform::ReplaceFileContents(resolved, data, size)) {
  case Platform::ReplaceResult::Ok:
    return kOk;
  case Platform::ReplaceResult::CannotOpen:
    return kCannotOpen;
  case Platform::ReplaceResult::WriteFailed:
    break;
  }
  return kFailed;
}

ConfinedFolder::Status ConfinedFolder::CreateParentFolders(const std::string& path) const {
  if (!IsPlainRelativePath(path)) return kOutside;
  const std::vector<std::string> parts = Components(path);
  std::string walked;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    walked += (walked.empty() ? "" : "\\") + parts[i];
    Pins pins;
    std::string resolved;
    bool exists = false;
    const Status status = Resolve(handle->final, walked, pins, resolved, exists);
    if (status != kOk) return status;
    if (!exists && !::CreateDirectoryA(resolved.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
      return kCannotOpen;
    if (!(::GetFileAttributesA(resolved.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) return kNotAFile;
  }
  return kOk;
}

uint ConfinedFolder::RemoveLeftovers(const std::string& path) const {
  Pins pins;
  std::string resolved;
  bool exists = false;
  if (Resolve(handle->final, path, pins, resolved, exists) != kOk) return 0;
  const std::string folder = FolderOf(resolved), name = NameOf(resolved);
  WIN32_FIND_DATAA found;
  const HANDLE search = ::FindFirstFileA((folder + "\\.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  std::vector<std::string> leftovers;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (Platform::IsTemporaryNameFor(found.cFileName, name)) leftovers.push_back(found.cFileName);
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  uint removed = 0;
  for (const std::string& leftover : leftovers) {
    const std::string file = folder + "\\" + leftover;
    ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (::DeleteFileA(file.c_str())) ++removed;
  }
  return removed;
}

} // namespace Vex
