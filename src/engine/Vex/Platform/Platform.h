#pragma once

// Internal seams between the engine and its per-platform files. Not installed.

#include <cstddef>
#include <cstdio>
#include <string>

namespace Vex {
namespace Platform {

// Writes the calling thread's call stack, one line per frame, either
// "file\t(line):\tfunction\n" or "address\t(module):\tfile: function\n".
void WriteCallStack(std::FILE* out);

enum class ReplaceResult { Ok, CannotOpen, WriteFailed };
// Replaces the whole file at path with the bytes, atomically: a temporary file in the
// same folder, flushed to disk, renamed over the old one (a symbolic link is followed
// and the file it points to is replaced; the old file's permission bits are kept).
// CannotOpen: the file may not be written or created (read-only file, missing folder,
// no rights) -- the old file is untouched. WriteFailed: writing or renaming failed;
// the old file is untouched and the temporary removed.
ReplaceResult ReplaceFileContents(const std::string& path, const void* data, std::size_t size);
// The name of the temporary file that replacing the file `name` writes
// beside it: ".<name>.vex-<process>-<n>", the name cut to 64 characters;
// and whether candidate is such a name (of any process and n).
std::string TemporaryNameFor(const std::string& name, unsigned long process, unsigned n);
bool IsTemporaryNameFor(const std::string& candidate, const std::string& name);
// The characters that separate the components of a path here.
extern const char* const kPathSeparators;

// Opens a log file for writing, in binary mode, creating it when missing. A
// link at path is never followed (on Windows: a reparse point), and only a
// regular file with no other name is kept open: anything else (a link, a
// folder, a pipe, a device, a second name of another file) gives null and is
// left as it was, as does a file that cannot be opened. Truncate empties the
// file once it is known to be such a file; Append writes at its end.
enum class LogOpening { Truncate, Append };
std::FILE* OpenLogFile(const std::string& path, LogOpening opening);

// True when path names a regular file that can be opened for reading (a folder is not).
bool IsReadableFile(const std::string& path);
// What is at path (links followed): nothing, a regular file (size receives
// its length), or something else (a folder, a device, an entry that cannot
// be looked at).
enum class FileKind { Missing, Regular, Other };
FileKind InspectFile(const std::string& path, unsigned long long& size);

// A large zero-filled block for the diff's window index: backed by large
// pages where the system offers them, so that its reads and writes stall less
// on address translation. Null when out of memory. Freed with FreeLargeBlock
// and the same size.
void* AllocateLargeBlock(std::size_t size);
void FreeLargeBlock(void* block, std::size_t size);
// Maps the pages of bytes [offset, offset + length) of a large block now, in
// one call, for a caller about to write them all: where each first touch is
// a page fault, several threads preparing their own parts cost a fraction of
// the faults. Advice only: the block works without it.
void PrepareLargeBlock(void* block, std::size_t offset, std::size_t length);
// Gives the end of a large block of size bytes, past its first keep bytes,
// back to the system; returns the size to free it with.
std::size_t ShrinkLargeBlock(void* block, std::size_t size, std::size_t keep);
// Asks for large pages behind an ordinary allocation of size bytes that the
// caller is about to fill (a file read into memory, a saver's buffer), so that
// filling it takes a fault per large page instead of per page. Advice only.
void AdviseLargePages(void* data, std::size_t size);

// Reads exactly one byte from standard input, unbuffered, so that whatever
// follows stays there for the next reader. -1 at the end of the input.
int ReadInputCharacter();

// The number of processors this process may run on (its affinity), at least 1.
unsigned CountUsableProcessors();

} // namespace Platform

// The common body of the fatal-signal and unhandled-exception handlers.
[[noreturn]] void HandleFatalSignal();

} // namespace Vex
