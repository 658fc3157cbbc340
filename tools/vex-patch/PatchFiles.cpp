/*
 * Loads and saves patch and diff streams by path, and measures diffs and files. Both kinds load
 * through LoadStream: OpenStream vets the file and its header, the object is read, and an overload
 * of ReadAfter takes what follows it. LoadPatch and LoadDiff then check that the blocks fit the
 * sizes. Both kinds save through SaveStream, which writes to a CheckedFile so that the result of
 * the write can be asked for afterwards.
 */
#include "PatchFiles.h"

#include <Vex/DiffImpl.h>
#include <Vex/Location.h>
#include <Vex/Serializer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <vector>

namespace VexPatch {

using namespace Vex;

namespace {

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Opens the stream of one object: a whole readable file whose 4-byte header
// says version 0.
Serializer* OpenStream(const std::string& path, const Location& location, const char* what, std::string& error) {
  if (!IsRegularFile(path)) {
    error = path + ": no such file";
    return nullptr;
  }
  Serializer* loader = CreateLoader(location);
  // A loader that is invalid before anything was read from it could not get its header, so this is
  // told apart from damage found later inside the object.
  if (!loader->IsValid()) {
    error = path + ": not a " + what + " file (too short for a stream header)";
    delete loader;
    return nullptr;
  }
  if (loader->GetVersion() != 0) {
    error = path + ": not a " + what + " file (stream version " + std::to_string(loader->GetVersion()) +
            ", expected 0)";
    delete loader;
    return nullptr;
  }
  // The caller owns the loader; LoadStream puts it in an AutoPtr. The failing paths above delete
  // it themselves.
  return loader;
}

// A patch's stream carries its digests after it; a diff's is the diff alone.
void WriteStream(AutoPtr<Patch>& patch, const Location& location) { SavePatchStream(patch, location, 0); }
void WriteStream(AutoPtr<Diff>& diff, const Location& location) { SaveObject(diff, location, 0); }
void ReadAfter(AutoPtr<Patch>& patch, Serializer& loader) {
  if (patch) Serialize(static_cast<PatchImpl&>(*patch).digests, loader);
}
// Does nothing, but lets LoadStream call ReadAfter for either type.
void ReadAfter(AutoPtr<Diff>&, Serializer&) {}

// A file that remembers how its last write went: the saver writes its
// buffer once it is gone and tells no one the result.
class CheckedFile : public LocationFile {
public:
  explicit CheckedFile(const std::string& path) : LocationFile(path) {}
  bool Write(const Array<uchar>& bytes) const override {
    // Set before the write, so it holds the length that was attempted even when the write fails;
    // ok tells the two cases apart.
    written = bytes.size;
    ok = LocationFile::Write(bytes);
    return ok;
  }
  // Mutable because Write is const in the base class and still has to record its result.
  mutable uint written = 0;
  mutable bool ok = false;
};

template <class T>
bool SaveStream(AutoPtr<T>& object, const std::string& path, uint& size, std::string& error) {
  const CheckedFile file(path);
  WriteStream(object, file);
  size = file.written;
  // ok starts as false, so a save that never reaches Write is reported as a failure too.
  if (!file.ok) {
    error = path + ": cannot write the file";
    return false;
  }
  return true;
}

} // namespace

// Tells the kinds of block apart by their dynamic type. An indirect block of length 100 and a
// direct one of 5 bytes give 2 blocks, 100 copied bytes and 5 literal bytes. The source is not
// needed, since the lengths are in the blocks.
DiffSummary Summarize(const Diff& diff) {
  DiffSummary summary;
  const DiffImpl& impl = static_cast<const DiffImpl&>(diff);
  summary.sourceSize = impl.sourceSize;
  summary.targetSize = impl.targetSize;
  summary.blocks = static_cast<uint>(impl.blocks.size());
  for (const DiffBlock* block : impl.blocks) {
    if (const DirectBlock* direct = dynamic_cast<const DirectBlock*>(block)) {
      ++summary.literalRuns;
      summary.literalBytes += direct->bytes.size();
    } else if (const IndirectBlock* indirect = dynamic_cast<const IndirectBlock*>(block)) {
      ++summary.copiedRuns;
      summary.copiedBytes += indirect->length;
    }
  }
  return summary;
}

bool ReadFile(const std::string& path, Array<uchar>& bytes, std::string& error) {
  if (!IsRegularFile(path)) {
    error = path + ": no such file";
    return false;
  }
  AutoPtr<Array<uchar>> read(LocationFile(path).Read());
  if (!read) {
    error = path + ": cannot read the file";
    return false;
  }
  bytes.Swap(*read);
  return true;
}

// Compares in chunks of 1 MiB (1048576 bytes) and stops at the first difference. If the first one
// is at offset 1048600, the first chunk agrees fully, the second for 24 bytes, and common ends as
// 1048600. When bytes is empty the loop does not run and common is 0, but size is still set.
bool CommonStartWithFile(const std::string& path, const Array<uchar>& bytes, uint64& common, uint64& size,
                         std::string& error) {
  std::error_code code;
  size = std::filesystem::file_size(path, code);
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  if (code || !in) {
    error = path + ": cannot read the file";
    return false;
  }
  common = 0;
  std::vector<char> chunk(std::size_t(1) << 20);
  while (common < bytes.size) {
    // Never asks for more than is left of bytes, which keeps expected within the array during the
    // comparison.
    const std::size_t want = static_cast<std::size_t>(std::min<uint64>(chunk.size(), bytes.size - common));
    in.read(chunk.data(), static_cast<std::streamsize>(want));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    const uchar* const expected = bytes.data + common;
    // The cast matters where char is signed: the byte 0xFF would be -1 there and never equal 255.
    const std::size_t same = static_cast<std::size_t>(
        std::mismatch(chunk.data(), chunk.data() + got, expected, [](char a, uchar b) { return uchar(a) == b; }).first -
        chunk.data());
    common += same;
    // A short read means the file has ended, so common then stops at the file's length even if
    // every byte agreed.
    if (same < got || got < want) break;
  }
  // Reaching the end of the file sets only the eof and fail bits, so bad() picks out real read
  // errors.
  if (in.bad()) {
    error = path + ": cannot read the file";
    return false;
  }
  return true;
}

namespace {

// One object of a stream of version 0, through the pointer form.
template <class T>
bool LoadStream(const std::string& path, AutoPtr<T>& object, const char* what, std::string& error) {
  // Declared before the loader so that it is destroyed after it.
  LocationFile location(path);
  AutoPtr<Serializer> loader(OpenStream(path, location, what, error));
  if (!loader) return false;
  Serialize(object, *loader);
  // Validity is tested before the null check, so a broken stream is called corrupt and only a
  // sound one without an object is said to hold none.
  if (!loader->IsValid()) {
    error = path + ": corrupt " + what + " file (it ends, breaks off or is damaged inside the " + what + ")";
    return false;
  }
  if (!object) {
    error = path + ": the stream holds no " + what;
    return false;
  }
  ReadAfter(object, *loader);
  return true;
}

} // namespace

bool LoadPatch(const std::string& path, AutoPtr<Patch>& patch, std::string& error) {
  // An entry without its location or diff already made the loader invalid.
  if (!LoadStream(path, patch, "patch", error)) return false;
  const PatchImpl& impl = static_cast<const PatchImpl&>(*patch);
  for (std::size_t i = 0; i < impl.entries.size(); ++i) {
    const std::string entry = std::to_string(i + 1);
    // Done for every entry at load time, so callers get only patches whose blocks fit their sizes.
    // The number in the message counts from 1.
    if (!static_cast<const DiffImpl&>(*impl.entries[i].diff).IsConsistent()) {
      error = path + ": corrupt patch file (the blocks of entry " + entry + " do not fit its sizes)";
      return false;
    }
  }
  return true;
}

bool LoadDiff(const std::string& path, AutoPtr<Diff>& diff, std::string& error) {
  if (!LoadStream(path, diff, "diff", error)) return false;
  if (!static_cast<const DiffImpl&>(*diff).IsConsistent()) {
    error = path + ": corrupt diff file (its blocks do not fit its sizes)";
    return false;
  }
  return true;
}

bool SavePatch(AutoPtr<Patch>& patch, const std::string& path, uint& size, std::string& error) {
  return SaveStream(patch, path, size, error);
}

bool SaveDiff(AutoPtr<Diff>& diff, const std::string& path, uint& size, std::string& error) {
  return SaveStream(diff, path, size, error);
}

// Gets the path by cutting it out of the location's text. "[File: a/b.txt]" has 15 characters;
// without the 7 of the prefix and the closing bracket, 7 remain: "a/b.txt".
bool EntryPath(const PatchEntry& entry, std::string& path) {
  const LocationFile* file = dynamic_cast<const LocationFile*>(entry.location.Get());
  if (!file) return false;
  // "[File: " path "]"
  const std::string text = file->ToString();
  const std::string prefix = "[File: ";
  if (text.size() < prefix.size() + 1 || text.compare(0, prefix.size(), prefix) != 0 || text.back() != ']')
    return false;
  path = text.substr(prefix.size(), text.size() - prefix.size() - 1);
  return true;
}

bool IsInsideFolder(const std::string& path) {
  if (path.empty()) return false;
  const std::filesystem::path p(path);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // Compares whole components, so "a..b" passes while "a/../b" is refused, even though it would
  // resolve inside the folder.
  for (const std::filesystem::path& part : p)
    if (part == "..") return false;
  return true;
}

} // namespace VexPatch
