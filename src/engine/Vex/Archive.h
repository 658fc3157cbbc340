#pragma once

// A resource archive: one file opened as a table of named entries. The
// directory is read on opening, an entry's bytes when first asked for, and
// changes are held in memory and written back as a whole new file (replacing
// the old one atomically, through a temporary file beside it: the folder must
// be writable) when the archive is destroyed. Names are stored and compared
// in lower case. The file format, and every message the archive logs, are
// described in docs/archive-format.md.

#include <Vex/Array.h>
#include <Vex/Types.h>

#include <string>

namespace Vex {

const uint kArchiveMagic = 12221991;        // bytes 27 7E BA 00
const int kArchiveMaximumFiles = 1023;
const uint kArchiveCacheLimit = 0xFFFFF;    // larger entries are never kept in memory

// The value added to an entry's byte at position (from 0) within the entry.
uchar ArchiveScramble(uint64 position);

// Checks what Open treats as a broken invariant, without ending the process:
// true, with the entry count its header claims, when path is a readable
// file with the archive's magic and a count from 0 to 1023; otherwise false
// with the problem ("no such file", "not a resource archive", ...).
bool CheckArchiveFile(const std::string& path, int& count, std::string& problem);

class Archive {
public:
  // Never null: a missing or unreadable file gives an archive without
  // entries. A wrong magic or a count outside 0..1023 ends the process.
  static Archive* Open(const std::string& path);

  // Writes the file back if anything was written; a file that cannot be
  // written ends the process. When an entry's bytes cannot be read (they lie
  // outside a cut-off file), nothing is written: a warning names the entry
  // and the old file is kept, with every change made since it was opened lost.
  virtual ~Archive();
  virtual bool HasFile(const std::string& name) const = 0;
  // Lists the entries on standard output and returns their count.
  virtual int Print() const = 0;
  virtual int GetFileCount() const = 0;
  // The stored (lower-case) name of entry index; out of range ends the process.
  virtual std::string GetFileName(int index) const = 0;
  // A new array with the entry's bytes, owned by the caller; null if there
  // is no such entry or its bytes cannot be read whole.
  virtual Array<uchar>* Read(const std::string& name) = 0;
  // Replaces or adds the entry (added entries come last); always true.
  virtual bool Write(const std::string& name, const Array<uchar>& bytes) = 0;

  // The byte count of entry index; out of range ends the process.
  virtual uint GetFileSize(int index) const = 0;
  // Writes the file back now if anything was written; false (and the old
  // file untouched) when it cannot be written, or when an entry's bytes
  // cannot be read (with a warning naming the entry: writing the archive
  // without them would lose them). For tools that report the failure
  // instead of ending the process at destruction.
  virtual bool Save() = 0;
  // Forgets that anything was written, so that destruction writes nothing
  // back (after a failed Save, for instance).
  virtual void DiscardChanges() = 0;
};

} // namespace Vex
