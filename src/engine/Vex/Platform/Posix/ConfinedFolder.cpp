// Confined folders on Linux: every path is resolved from the folder's own
// descriptor by openat2 with RESOLVE_BENEATH, which refuses an absolute
// path, a ".." above the folder and a link that leads outside (EXDEV), and
// follows links that stay inside. Files are then read from the descriptor
// that was opened, and replaced by a temporary file and a rename made
// relative to the descriptor of their folder. Where the kernel has no
// openat2 the path is walked one component at a time instead, and then any
// link is refused. The lock is flock on the folder's descriptor.

#include <Vex/ConfinedFolder.h>

#include <Vex/Platform/Platform.h>
#include <Vex/Platform/Posix/Posix.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace Vex {

struct ConfinedFolder::Handle {
  std::string path;
  int fd = -1;
};

namespace {

const int kMaximumLinkHops = 40;
const int kTemporaryAttempts = 100;

// A descriptor that closes itself.
class Descriptor {
public:
  explicit Descriptor(int fd = -1) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd; }
  bool Valid() const { return fd >= 0; }
  void Reset(int other) {
    if (fd >= 0) ::close(fd);
    fd = other;
  }

private:
  int fd;
};

bool gNoOpenat2 = false;

// The error of a component of the fallback's walk that did not open: ELOOP
// (refused as leading outside, as every link is here) when the component
// is a link, otherwise the error itself.
int RefusedLinkOr(int folder, const std::string& part, int error) {
  struct stat info;
  return ::fstatat(folder, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode) ? ELOOP : error;
}

// The fallback: one component at a time, no link followed at all.
int OpenWalking(int root, const std::string& path, int flags, mode_t mode) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      errno = EXDEV;
      return -1;
    }
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  if (parts.empty()) return ::openat(root, ".", flags | O_CLOEXEC, mode);
  Descriptor dir(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  if (!dir.Valid()) return -1;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const int next = ::openat(dir.Get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      errno = RefusedLinkOr(dir.Get(), parts[i], errno);
      return -1;
    }
    dir.Reset(next);
  }
  const int fd = ::openat(dir.Get(), parts.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    errno = RefusedLinkOr(dir.Get(), parts.back(), errno);
    return -1;
  }
  // O_PATH with O_NOFOLLOW opens a link itself: refused like any other.
  struct stat info;
  if ((flags & O_PATH) && ::fstat(fd, &info) == 0 && S_ISLNK(info.st_mode)) {
    ::close(fd);
    errno = ELOOP;
    return -1;
  }
  return fd;
}

// Opens path below the folder of root without following a link that leaves
// it; -1 with errno otherwise (EXDEV or ELOOP for a path that leaves it).
int OpenStep(int root, const std::string& path, int flags, mode_t mode) {
  if (path.empty() || path[0] == '/') {
    errno = EXDEV;
    return -1;
  }
  if (!gNoOpenat2) {
    open_how how;
    std::memset(&how, 0, sizeof how);
    how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // EAGAIN: a rename elsewhere raced the lookup; tried again, a bounded
    // number of times.
    for (int attempt = 0;; ++attempt) {
      const long fd = ::syscall(SYS_openat2, root, path.c_str(), &how, sizeof how);
      if (fd >= 0) return static_cast<int>(fd);
      if ((errno == EINTR || errno == EAGAIN) && attempt < 1000) continue;
      if (errno != ENOSYS) return -1;
      gNoOpenat2 = true;  // an old kernel, or a filter that forbids the call
      break;
    }
  }
  return OpenWalking(root, path, flags, mode);
}

ConfinedFolder::Status StatusOf(int error) {
  switch (error) {
  case ENOENT:
  case ENOTDIR:
    return ConfinedFolder::kMissing;
  case EXDEV:
  case ELOOP:
    return ConfinedFolder::kOutside;
  case EACCES:
  case EPERM:
  case EROFS:
  case ETXTBSY:
    return ConfinedFolder::kCannotOpen;
  case EISDIR:
  case ENXIO:
    return ConfinedFolder::kNotAFile;
  default:
    return ConfinedFolder::kFailed;
  }
}

// The folder part and the last component of a relative path.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "." : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

// The folder of the file that path finally names (links to files inside
// followed), opened, and that file's name in it.
ConfinedFolder::Status ResolveFinal(int root, std::string path, Descriptor& folder, std::string& name) {
  for (int hop = 0; hop < kMaximumLinkHops; ++hop) {
    std::string folderPath;
    SplitPath(path, folderPath, name);
    if (name.empty() || name == "." || name == "..") return ConfinedFolder::kNotAFile;
    folder.Reset(OpenStep(root, folderPath, O_RDONLY | O_DIRECTORY, 0));
    if (!folder.Valid()) return StatusOf(errno);
    struct stat info;
    if (::fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? ConfinedFolder::kOk : StatusOf(errno);
    if (!S_ISLNK(info.st_mode)) return ConfinedFolder::kOk;
    if (gNoOpenat2) return ConfinedFolder::kOutside;  // the fallback follows no link
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlinkat(folder.Get(), name.c_str(), &link[0], link.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) return ConfinedFolder::kFailed;
    link.resize(static_cast<std::size_t>(length));
    if (link[0] == '/') return ConfinedFolder::kOutside;
    // Resolved again from the folder: a ".." that climbs out is refused there.
    path = folderPath + "/" + link;
  }
  return ConfinedFolder::kOutside;
}

// A new file beside name in folder that nobody else uses; -1 when none can be made.
int CreateTemporary(int folder, const std::string& name, mode_t mode, std::string& temporary) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    temporary = Platform::TemporaryNameFor(name, static_cast<unsigned long>(::getpid()), counter++);
    const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                            mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

} // namespace

ConfinedFolder::ConfinedFolder(Handle* handle) : handle(handle) {}

ConfinedFolder::~ConfinedFolder() {
  if (handle->fd >= 0) ::close(handle->fd);  // the lock goes with it
  delete handle;
}

ConfinedFolder* ConfinedFolder::Open(const std::string& path, std::string& error) {
  const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ENOENT ? "no such folder" : errno == ENOTDIR ? "not a folder" : std::strerror(errno);
    return nullptr;
  }
  Handle* handle = new Handle();
  handle->path = path;
  handle->fd = fd;
  return new ConfinedFolder(handle);
}

const std::string& ConfinedFolder::GetPath() const { return handle->path; }

bool ConfinedFolder::MakeWorkingDirectory() const { return ::fchdir(handle->fd) == 0; }

ConfinedFolder::LockResult ConfinedFolder::Acquire(bool wait, std::string& error) {
  for (;;) {
    if (::flock(handle->fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return kLocked;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return kHeld;
    error = std::strerror(errno);
    return kLockFailed;
  }
}

ConfinedFolder::Status ConfinedFolder::Inspect(const std::string& path, uint64& size) const {
  Descriptor file(OpenStep(handle->fd, path, O_PATH, 0));
  if (!file.Valid()) return StatusOf(errno);
  struct stat info;
  if (::fstat(file.Get(), &info) != 0) return kFailed;
  if (!S_ISREG(info.st_mode)) return kNotAFile;
  size = static_cast<uint64>(info.st_size);
  return kOk;
}

ConfinedFolder::Status ConfinedFolder::Read(const std::string& path, Array<uchar>& bytes, uint64 limit) const {
  // Not blocking: a pipe put where a file was expected does not hang the read.
  Descriptor file(OpenStep(handle->fd, path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0));
  if (!file.Valid()) return StatusOf(errno);
  struct stat info;
  if (::fstat(file.Get(), &info) != 0) return kFailed;
  if (!S_ISREG(info.st_mode)) return kNotAFile;
  const uint64 size = static_cast<uint64>(info.st_size);
  if (size > limit || size > 0xFFFFFFFFull) return kTooLarge;
  Array<uchar> read(Array<uchar>::Uninitialised(static_cast<uint>(size)));
  Platform::AdviseLargePages(read.data, read.size);
  std::size_t done = 0;
  while (done < read.size) {
    const ssize_t got = ::pread(file.Get(), read.data + done, read.size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return kFailed;  // an error, or the file shrank while it was read
    done += static_cast<std::size_t>(got);
  }
  bytes.Swap(read);
  return kOk;
}

ConfinedFolder::Status ConfinedFolder::Replace(const std::string& path, const void* data, std::size_t size) const {
  if (!IsPlainRelativePath(path)) return kOutside;
  Descriptor folder;
  std::string name;
  const Status resolved = ResolveFinal(handle->fd, path, folder, name);
  if (resolved != kOk) return resolved;

  struct stat old;
  const bool exists = ::fstatat(folder.Get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    // What an in-place write could not open, the replacement refuses too: a
    // folder, a file without rights and a read-only file (even for root).
    if (!S_ISREG(old.st_mode)) return kNotAFile;
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return kCannotOpen;
    const int probe = ::openat(folder.Get(), name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (probe < 0) return StatusOf(errno) == kFailed ? kCannotOpen : StatusOf(errno);
    ::close(probe);
  } else if (errno != ENOENT) {
    return StatusOf(errno);
  }

  std::string temporary;
  const int fd = CreateTemporary(folder.Get(), name, exists ? S_IRUSR | S_IWUSR : 0666, temporary);
  if (fd < 0) return kCannotOpen;
  bool ok = Platform::WriteAll(fd, data, size);
  if (ok && exists) {
    // Keep the owner when we may (root replacing another user's file) and
    // the permission bits always.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Not ours to change: the new file keeps our own owner.
    }
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) == 0;
  if (!ok) {
    ::unlinkat(folder.Get(), temporary.c_str(), 0);
    return kFailed;
  }
  ::fsync(folder.Get());  // the rename itself made durable
  return kOk;
}

ConfinedFolder::Status ConfinedFolder::CreateParentFolders(const std::string& path) const {
  if (!IsPlainRelativePath(path)) return kOutside;
  std::string walked;
  std::size_t start = 0;
  for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
    const std::string part = path.substr(start, slash - start);
    if (part.empty() || part == ".") continue;
    Descriptor parent(OpenStep(handle->fd, walked.empty() ? "." : walked, O_RDONLY | O_DIRECTORY, 0));
    if (!parent.Valid()) return StatusOf(errno);
    if (::mkdirat(parent.Get(), part.c_str(), 0777) != 0 && errno != EEXIST) return StatusOf(errno);
    walked += (walked.empty() ? "" : "/") + part;
    // What is there now must be a folder inside (a link to one inside will do).
    Descriptor check(OpenStep(handle->fd, walked, O_RDONLY | O_DIRECTORY, 0));
    if (!check.Valid()) return errno == ENOTDIR ? kNotAFile : StatusOf(errno);
  }
  return kOk;
}

uint ConfinedFolder::RemoveLeftovers(const std::string& path) const {
  if (!IsPlainRelativePath(path)) return 0;
  Descriptor folder;
  std::string name;
  if (ResolveFinal(handle->fd, path, folder, name) != kOk) return 0;
  const int listing = ::fcntl(folder.Get(), F_DUPFD_CLOEXEC, 0);
  if (listing < 0) return 0;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return 0;
  }
  std::vector<std::string> found;
  while (const dirent* entry = ::readdir(dir))
    if (Platform::IsTemporaryNameFor(entry->d_name, name)) found.push_back(entry->d_name);
  ::closedir(dir);
  uint removed = 0;
  for (const std::string& leftover : found) {
    struct stat info;
    if (::fstatat(folder.Get(), leftover.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::unlinkat(folder.Get(), leftover.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

} // namespace Vex
