#pragma once

// Reading and writing patch and diff streams for vex-patch, with the checks
// that turn a missing, foreign or corrupt file into a message instead of a
// crash.

#include <Vex/Array.h>
#include <Vex/AutoPtr.h>
#include <Vex/Diff.h>
#include <Vex/Patch.h>
#include <Vex/PatchImpl.h>

#include <string>

namespace VexPatch {

// The figures of one diff.
struct DiffSummary {
  Vex::uint sourceSize = 0;
  Vex::uint targetSize = 0;
  Vex::uint blocks = 0;
  Vex::uint copiedRuns = 0;  // blocks that copy a run of the source
  Vex::uint literalRuns = 0; // blocks that carry their bytes
  Vex::uint64 copiedBytes = 0;
  Vex::uint64 literalBytes = 0;
};
DiffSummary Summarize(const Vex::Diff& diff);

// The whole file, or false with a message naming it.
bool ReadFile(const std::string& path, Vex::Array<Vex::uchar>& bytes, std::string& error);

// How many bytes at the start of the file agree with bytes (reading only as
// far as they do), and the file's size; false with a message naming it.
bool CommonStartWithFile(const std::string& path, const Vex::Array<Vex::uchar>& bytes, Vex::uint64& common,
                         Vex::uint64& size, std::string& error);

// A stream of version 0 holding one patch (or one diff) through the pointer
// form. False with a message when the file is missing, is not such a stream,
// or ends or breaks off inside it.
bool LoadPatch(const std::string& path, Vex::AutoPtr<Vex::Patch>& patch, std::string& error);
bool LoadDiff(const std::string& path, Vex::AutoPtr<Vex::Diff>& diff, std::string& error);

// Writes the stream of one object exactly as SaveObject writes it, and says
// whether the file was written. size receives the file's length.
bool SavePatch(Vex::AutoPtr<Vex::Patch>& patch, const std::string& path, Vex::uint& size, std::string& error);
bool SaveDiff(Vex::AutoPtr<Vex::Diff>& diff, const std::string& path, Vex::uint& size, std::string& error);

// The path of a file entry; false for an entry that is not a file.
bool EntryPath(const Vex::PatchEntry& entry, std::string& path);

// Whether a path stays inside the folder it is resolved against: relative,
// with no ".." component.
bool IsInsideFolder(const std::string& path);

} // namespace VexPatch
