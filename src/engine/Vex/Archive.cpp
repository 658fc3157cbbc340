/*
 * Keeps named byte blocks in one file: a header, a directory of names, offsets and sizes, then the
 * scrambled contents. Opening reads the directory only; Read fetches an entry's bytes on demand
 * and caches the small ones. Write changes memory alone and sets a flag, and Save or the
 * destructor then rebuilds the whole file through WriteBack. Entries not in memory are read back
 * from the old file through the input stream, so that stream stays open between calls and is
 * closed only around the replacement.
 */
#include <Vex/Archive.h>

#include <Vex/Assert.h>
#include <Vex/ByteOrder.h>
#include <Vex/Platform/Platform.h>
#include <Vex/ProgramLog.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

namespace Vex {

namespace {

// Bytes of a directory entry beside its name: the zero byte, offset, size.
const uint64 kEntryOverhead = 13;
// The magic number and the entry count, 4 bytes each; the directory follows directly.
const uint64 kHeaderSize = 8;

// Stored and requested names both pass through here, which makes lookup ignore case. The cast to
// unsigned char is needed because tolower is undefined for negative values other than EOF.
std::string Lower(const std::string& text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

} // namespace

// Checks the kind of file, the magic number and the entry count, not the directory itself. On
// failure problem is set and count is left alone. It reports a wrong magic number as text, where
// ReadDirectory would raise an assertion failure.
bool CheckArchiveFile(const std::string& path, int& count, std::string& problem) {
  unsigned long long size = 0;
  switch (Platform::InspectFile(path, size)) {
  case Platform::FileKind::Missing:
    problem = "no such file";
    return false;
  case Platform::FileKind::Other:
    problem = "not a file";
    return false;
  case Platform::FileKind::Regular:
    break;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    problem = "cannot be opened for reading";
    return false;
  }
  uchar header[kHeaderSize];
  file.read(reinterpret_cast<char*>(header), sizeof(header));
  if (file.gcount() != static_cast<std::streamsize>(sizeof(header)) || LoadLittleEndian(header, 4) != kArchiveMagic) {
    problem = "not a resource archive";
    return false;
  }
  // Compared unsigned, so a count with its top bit set is refused here instead of becoming a
  // negative int.
  const uint claimed = static_cast<uint>(LoadLittleEndian(header + 4, 4));
  if (claimed > static_cast<uint>(kArchiveMaximumFiles)) {
    problem = "damaged archive: its header claims " + std::to_string(static_cast<int>(claimed)) + " entries (at most " +
              std::to_string(kArchiveMaximumFiles) + ")";
    return false;
  }
  count = static_cast<int>(claimed);
  return true;
}

// The byte added to the content byte at this position, counted from the start of its entry, so an
// entry can move within the file without changing its scrambled form. Position 0 gives 158: a byte
// 200 is stored as 358 - 256 = 102, and subtracting 158 modulo 256 gives 200 again.
uchar ArchiveScramble(uint64 position) {
  const uint32_t mixed = (static_cast<uint32_t>(position) + 1u) * 2654435761u;
  return static_cast<uchar>(mixed >> 24);
}

class ArchiveBasicImpl : public Archive {
public:
  // While loaded is true, data holds the entry's plain bytes and size counts them. Otherwise data
  // is not to be used and the bytes must be read from the file at offset.
  struct Entry {
    std::string name;
    uint64 offset = 0;
    uint size = 0;
    Array<uchar> data;
    bool loaded = false;
  };

  // A path that cannot be read gives an empty archive, to which entries can still be written.
  explicit ArchiveBasicImpl(const std::string& path) : path(path), fileSize(0), modified(false) { OpenInput(true); }

  ~ArchiveBasicImpl() override {
    // An entry that cannot be read keeps the old file (WriteBack warns); a
    // file that cannot be written is a broken invariant.
    if (WriteBack() == WriteBackResult::kCannotWrite) VEX_ASSERT_FAILURE("src/engine/Vex/Archive", 46, "writeFile");
    input.close();
  }

  bool HasFile(const std::string& name) const override { return Find(name) != nullptr; }

  int Print() const override {
    std::printf("%d files:\n", GetFileCount());
    for (std::size_t i = 0; i < files.size(); ++i) {
      const Entry& entry = files[i];
      std::printf("\t[%u] : %s @ %llu (%s @ %u)\n", static_cast<uint>(i), entry.name.c_str(),
                  static_cast<unsigned long long>(entry.offset), entry.loaded ? "cached" : "not cached", entry.size);
    }
    std::fflush(stdout);
    return GetFileCount();
  }

  int GetFileCount() const override { return static_cast<int>(files.size()); }

  std::string GetFileName(int index) const override { return At(index, 111).name; }

  uint GetFileSize(int index) const override { return At(index, 111).size; }

  // Returns a new array that the caller must delete, or null when the name is unknown or its bytes
  // cannot be read. It is always separate from the cache, so changing it does not change the
  // archive.
  Array<uchar>* Read(const std::string& name) override {
    Entry* entry = Find(name);
    if (!entry) return nullptr;
    if (entry->loaded) return new Array<uchar>(entry->data);
    Array<uchar> bytes;
    if (!ReadEntry(*entry, bytes)) return nullptr;
    // Large entries are handed over without being cached, so each later Read goes to the file
    // again.
    if (entry->size > kArchiveCacheLimit) return new Array<uchar>(std::move(bytes));
    entry->data = std::move(bytes);
    entry->loaded = true;
    return new Array<uchar>(entry->data);
  }

  bool Write(const std::string& name, const Array<uchar>& bytes) override {
    Entry* entry = Find(name);
    if (!entry) {
      files.emplace_back();
      entry = &files.back();
      entry->name = Lower(name);
    }
    // The entry has no place in the file until WriteBack assigns one. Until then data is the only
    // copy, so it is cached whatever its size.
    entry->offset = 0;
    entry->size = bytes.size;
    entry->data = bytes;
    entry->loaded = true;
    modified = true;
    return true;
  }

  bool Save() override { return WriteBack() == WriteBackResult::kWritten; }

  // Clears the flag that WriteBack tests, so neither Save nor the destructor touches the file; the
  // entries in memory stay as they are.
  void DiscardChanges() override { modified = false; }

private:
  enum class WriteBackResult { kWritten, kUnreadableEntry, kCannotWrite };

  // Writes the file back if anything was written. Every entry's bytes come
  // along, read or not, cached or not: when one of them cannot be read, the
  // old file is kept as it is, since writing the archive without them would
  // lose them for good.
  WriteBackResult WriteBack() {
    if (!modified) return WriteBackResult::kWritten;
    // Entries read in only for this write. The failure paths may drop these again because the old
    // file still holds them; entries that were loaded before may be unsaved and must not be
    // listed.
    std::vector<std::size_t> loadedHere;
    for (std::size_t i = 0; i < files.size(); ++i) {
      Entry& entry = files[i];
      if (entry.loaded) continue;
      if (!ReadEntry(entry, entry.data)) {
        ProgramLog::Warning("Archive entry <" + entry.name + "> of <" + path +
                            "> cannot be read; the archive is not written back and the old file is kept");
        ForgetLargeEntries(loadedHere);
        return WriteBackResult::kUnreadableEntry;
      }
      entry.loaded = true;
      loadedHere.push_back(i);
    }

    // Contents start after the header and the whole directory, so its length is summed first.
    // Entries "a" of 5 bytes and "bc" of 7 need 14 + 15 directory bytes, so their offsets are 8 +
    // 29 = 37 and 42, and the file ends at 49.
    uint64 offset = kHeaderSize;
    for (const Entry& entry : files) offset += entry.name.size() + kEntryOverhead;
    std::vector<uint64> offsets;
    for (const Entry& entry : files) {
      offsets.push_back(offset);
      offset += entry.size;
    }
    // The file is built in memory, so its length must fit size_t, which can be narrower than 64
    // bits.
    if (offset > std::numeric_limits<std::size_t>::max()) {
      ForgetLargeEntries(loadedHere);
      return WriteBackResult::kCannotWrite;
    }

    std::vector<uchar> out;
    out.reserve(static_cast<std::size_t>(offset));
    AppendLittleEndian(out, kArchiveMagic, 4);
    AppendLittleEndian(out, static_cast<uint>(files.size()), 4);
    for (std::size_t i = 0; i < files.size(); ++i) {
      out.insert(out.end(), files[i].name.begin(), files[i].name.end());
      out.push_back(0);
      AppendLittleEndian(out, offsets[i], 8);
      AppendLittleEndian(out, files[i].size, 4);
    }
    for (const Entry& entry : files)
      for (uint i = 0; i < entry.size; ++i) out.push_back(static_cast<uchar>(entry.data.data[i] + ArchiveScramble(i)));

    // The old file is closed before it is replaced (a platform may refuse to
    // replace an open file) and opened again afterwards, whatever happened.
    input.close();
    const bool written = Platform::ReplaceFileContents(path, out.data(), out.size()) == Platform::ReplaceResult::Ok;
    // The directory is not read again, since files already describes the entries and reading would
    // append them twice.
    OpenInput(false);
    // On failure the entries keep their old offsets and modified stays true, so a later Save tries
    // again.
    if (!written) {
      ForgetLargeEntries(loadedHere);
      return WriteBackResult::kCannotWrite;
    }

    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < files.size(); ++i) {
      // Offsets change only once the new file is in place, and before the large entries are
      // dropped, because dropped bytes are read again from these offsets.
      files[i].offset = offsets[i];
      all.push_back(i);
    }
    ForgetLargeEntries(all);
    modified = false;
    return WriteBackResult::kWritten;
  }

  // Drops the bytes of those entries that are larger than the cache keeps;
  // each must be in the file at its offset, to be read again from there.
  void ForgetLargeEntries(const std::vector<std::size_t>& indices) {
    for (std::size_t i : indices) {
      if (files[i].size <= kArchiveCacheLimit) continue;
      files[i].data.Resize(0);
      files[i].loaded = false;
    }
  }

  // The line argument is only passed on to the failure report.
  const Entry& At(int index, int line) const {
    if (index < 0 || static_cast<std::size_t>(index) >= files.size())
      VEX_ASSERT_FAILURE("src/engine/Vex/Archive", line, "index < files.size()");
    return files[static_cast<std::size_t>(index)];
  }

  const Entry* Find(const std::string& name) const {
    const std::string lower = Lower(name);
    for (const Entry& entry : files)
      if (entry.name == lower) return &entry;
    return nullptr;
  }
  Entry* Find(const std::string& name) { return const_cast<Entry*>(static_cast<const ArchiveBasicImpl*>(this)->Find(name)); }

  // Opens the file; with readDirectory, reads its header and directory.
  void OpenInput(bool readDirectory) {
    // Reset first, so that after an early return ReadEntry refuses every entry that has bytes.
    fileSize = 0;
    if (!Platform::IsReadableFile(path)) return;
    input.clear();
    input.open(path.c_str(), std::ios::in | std::ios::binary);
    if (!input.is_open()) return;
    // Measures the length by seeking to the end, then returns to the start, where ReadDirectory
    // expects the stream.
    input.seekg(0, std::ios::end);
    const std::streamoff end = input.tellg();
    input.seekg(0, std::ios::beg);
    if (end < 0 || !input) return;
    fileSize = static_cast<uint64>(end);
    if (readDirectory) ReadDirectory();
  }

  bool ReadBytes(uchar* bytes, std::size_t count) {
    input.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    return input.gcount() == static_cast<std::streamsize>(count);
  }

  void ReadDirectory() {
    uchar word[8];
    if (!ReadBytes(word, 4)) return;
    const uint magic = static_cast<uint>(LoadLittleEndian(word, 4));
    if (magic != kArchiveMagic) VEX_ASSERT_FAILURE("src/engine/Vex/Archive", 152, "magic == kArchiveMagic");
    if (!ReadBytes(word, 4)) return;
    // A count of 2^31 or more turns negative here and fails the range check below.
    const int fileCount = static_cast<int>(static_cast<uint>(LoadLittleEndian(word, 4)));
    if (!(fileCount >= 0 && fileCount < 1024))
      VEX_ASSERT_FAILURE("src/engine/Vex/Archive", 158, "fileCount >= 0 && fileCount < 1024");
    files.reserve(static_cast<std::size_t>(fileCount));
    for (int i = 0; i < fileCount; ++i) {
      Entry entry;
      std::string name;
      int c;
      while ((c = input.get()) != std::char_traits<char>::eof() && c != 0) name += static_cast<char>(c);
      // The file ended inside a name. Here and at the short reads below, the entries completed so
      // far are kept and the partial one is dropped.
      if (c != 0) break;
      if (!ReadBytes(word, 8)) break;
      entry.offset = LoadLittleEndian(word, 8);
      if (!ReadBytes(word, 4)) break;
      entry.size = static_cast<uint>(LoadLittleEndian(word, 4));
      entry.name = Lower(name);
      files.push_back(std::move(entry));
    }
    // Running into the end of the file sets failure flags that would make later seeks and reads
    // fail.
    input.clear();
  }

  // Reads and unscrambles an entry's bytes from the file; false when they
  // lie outside it or cannot be read whole.
  bool ReadEntry(const Entry& entry, Array<uchar>& bytes) {
    // Comparing with fileSize - size avoids an overflow in offset + size, and the size test before
    // it keeps the subtraction from wrapping. In a file of 100 bytes, an entry of 40 may start at
    // 60 at the latest.
    if (!input.is_open() || entry.size > fileSize || entry.offset > fileSize - entry.size) return false;
    input.clear();
    input.seekg(static_cast<std::streamoff>(entry.offset), std::ios::beg);
    // Filled apart from the result, so bytes is unchanged when the read fails.
    Array<uchar> read(entry.size);
    if (!input || (read.size && !ReadBytes(read.data, read.size))) {
      input.clear();
      return false;
    }
    for (uint i = 0; i < read.size; ++i) read.data[i] = static_cast<uchar>(read.data[i] - ArchiveScramble(i));
    bytes = std::move(read);
    return true;
  }

  std::vector<Entry> files;
  std::string path;
  std::ifstream input;
  uint64 fileSize;
  bool modified;
};

Archive* Archive::Open(const std::string& path) { return new ArchiveBasicImpl(path); }

Archive::~Archive() = default;

} // namespace Vex
