#pragma once

// Files below one folder, reached only by paths that stay inside it: a path
// that is absolute, climbs out with "..", or passes through a symbolic link
// (or another kind of link) that leads outside is refused. A link that stays
// inside is followed. Each operation resolves its path from the folder that
// was opened, and reads or writes the object it resolved, so that swapping a
// link on the way while it runs cannot send a read or a write elsewhere.
//
// The updater and the tools write into folders that other people may be
// able to change (an installation, an output folder): this is how they keep
// every write inside. A folder can also be locked, so that one process at a
// time works in it; the lock ends with the process that holds it, also when
// that process is killed.

#include <Vex/Array.h>
#include <Vex/Types.h>

#include <cstddef>
#include <string>

namespace Vex {

class ConfinedFolder {
public:
  enum Status {
    kOk,
    kMissing,     // nothing there (or a folder on the way is missing)
    kNotAFile,    // a folder, a device, a pipe, ... where a file was expected
    kOutside,     // the path, or a link on its way, leaves the folder
    kCannotOpen,  // there, but it may not be opened for what was asked (rights, read-only)
    kTooLarge,    // a file larger than the reader accepts
    kFailed       // reading, writing or renaming failed on the way; nothing was replaced
  };

  // The folder at path, links on the way to it followed; null, with the
  // reason in error, when it is not a folder that can be opened.
  static ConfinedFolder* Open(const std::string& path, std::string& error);
  ~ConfinedFolder();
  ConfinedFolder(const ConfinedFolder&) = delete;
  ConfinedFolder& operator=(const ConfinedFolder&) = delete;

  // The path it was opened by.
  const std::string& GetPath() const;
  // Makes this folder (the one opened, wherever its path now leads) the
  // working directory.
  bool MakeWorkingDirectory() const;

  // One process at a time: the folder's lock, held until this object goes
  // or the process ends. TryLock does not wait: kHeld when another process
  // holds it. Lock waits for it. kLockFailed, with the reason, when the
  // system cannot lock it at all.
  enum LockResult { kLocked, kHeld, kLockFailed };
  LockResult TryLock(std::string& error);
  LockResult Lock(std::string& error);

  // What is at the relative path: size receives a regular file's length.
  Status Inspect(const std::string& path, uint64& size) const;
  // The whole regular file, at most limit bytes long (kTooLarge otherwise).
  Status Read(const std::string& path, Array<uchar>& bytes, uint64 limit) const;
  // Replaces the file with the bytes atomically: a temporary file beside it
  // (".<name>.vex-<process>-<n>"), flushed to disk and renamed over it. A
  // link to a file inside is followed and its target replaced; the old
  // file's permission bits (and owner, where the process may) are kept. A
  // file without write permission is kCannotOpen, and the old bytes stay
  // whatever fails.
  Status Replace(const std::string& path, const void* data, std::size_t size) const;
  // Creates the missing folders of the path's parent, inside the folder.
  Status CreateParentFolders(const std::string& path) const;
  // Removes the temporary files that a replacement of the file killed in
  // the middle left beside it (regular files named as Replace names them;
  // links and anything else are left alone). Returns how many it removed.
  uint RemoveLeftovers(const std::string& path) const;

  // Whether the path is one that Replace would even try: relative, not
  // empty, with no ".." component, no NUL byte and no separator at its end.
  static bool IsPlainRelativePath(const std::string& path);

private:
  struct Handle;
  explicit ConfinedFolder(Handle* handle);
  LockResult Acquire(bool wait, std::string& error);
  Handle* handle;
};

} // namespace Vex
