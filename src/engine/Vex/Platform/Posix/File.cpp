// Whole-file replacement, file checks and log files on POSIX systems.

#include <Vex/Platform/Platform.h>
#include <Vex/Platform/Posix/Posix.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Vex {
namespace Platform {
namespace {

const int kMaximumLinkHops = 40;
const int kTemporaryAttempts = 100;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the file they end at (which may not exist yet).
bool ResolveLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hop = 0; hop < kMaximumLinkHops; ++hop) {
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISLNK(info.st_mode)) return true;
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(target.c_str(), &link[0], link.size());
    if (length < 0 || static_cast<std::size_t>(length) >= link.size()) return false;
    link.resize(static_cast<std::size_t>(length));
    if (link.empty()) return false;
    target = link[0] == '/' ? link : DirectoryOf(target) + "/" + link;
  }
  return false;
}

// A new file beside target that nobody else uses; -1 when none can be made.
int CreateTemporary(const std::string& target, mode_t mode, std::string& temporary) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    temporary = DirectoryOf(target) + "/" +
                TemporaryNameFor(NameOf(target), static_cast<unsigned long>(::getpid()), counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

} // namespace

const char* const kPathSeparators = "/";

bool WriteAll(int fd, const void* data, std::size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

ReplaceResult ReplaceFileContents(const std::string& path, const void* data, std::size_t size) {
  std::string target;
  if (path.empty() || !ResolveLinks(path, target)) return ReplaceResult::CannotOpen;

  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    // What an in-place write could not open, the replacement refuses too: a
    // folder, a file without rights and a read-only file (even for root).
    if (!S_ISREG(old.st_mode) || (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return ReplaceResult::CannotOpen;
    const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (probe < 0) return ReplaceResult::CannotOpen;
    ::close(probe);
  } else if (errno != ENOENT) {
    return ReplaceResult::CannotOpen;
  }

  std::string temporary;
  const int fd = CreateTemporary(target, exists ? S_IRUSR | S_IWUSR : 0666, temporary);
  if (fd < 0) return ReplaceResult::CannotOpen;

  bool ok = WriteAll(fd, data, size);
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
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return ReplaceResult::WriteFailed;
  }

  // Make the rename itself durable.
  const int folder = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return ReplaceResult::Ok;
}

std::FILE* OpenLogFile(const std::string& path, LogOpening opening) {
  // Not through a link, and without waiting for the reader of a pipe; nothing
  // is cut before the descriptor is known to be a plain file.
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  if (opening == LogOpening::Append) flags |= O_APPEND;
  const int fd = path.empty() ? -1 : ::open(path.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  struct stat info;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
            ::fcntl(fd, F_SETFL, flags & O_APPEND) == 0;
  if (ok && opening == LogOpening::Truncate) ok = ::ftruncate(fd, 0) == 0;
  std::FILE* file = ok ? ::fdopen(fd, opening == LogOpening::Append ? "ab" : "wb") : nullptr;
  if (!file) ::close(fd);
  return file;
}

bool IsReadableFile(const std::string& path) {
  struct stat info;
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

FileKind InspectFile(const std::string& path, unsigned long long& size) {
  struct stat info;
  if (path.empty() || ::stat(path.c_str(), &info) != 0)
    return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Other;
  if (!S_ISREG(info.st_mode)) return FileKind::Other;
  size = static_cast<unsigned long long>(info.st_size);
  return FileKind::Regular;
}

} // namespace Platform
} // namespace Vex
