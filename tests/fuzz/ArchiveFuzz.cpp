// An archive file of arbitrary bytes (once its magic and count pass, as the
// tools check them): open it, read every entry, add one, write it back, and
// open the written file again. An entry that cannot be read keeps the
// write-back from happening, and then the file stays as it was. Only the archive's own file, in the private
// temporary folder, is ever written; entry names never become paths.

#include "ArchiveHeader.h"
#include "FuzzSupport.h"

#include <Vex/Archive.h>
#include <Vex/AutoPtr.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Vex;

namespace {

const char* const kAddedName = "fuzz/added.bin";

struct Seen {
  std::string name;
  bool readable = false;
  Array<uchar> bytes;
};

bool SameBytes(const Array<uchar>& a, const Array<uchar>& b) {
  return a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, a.size) == 0);
}

bool FileHolds(const std::string& path, const uint8_t* data, size_t size) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return bytes.size() == size && (size == 0 || std::memcmp(bytes.data(), data, size) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int claimed = VexFuzz::ArchiveEntryCount(data, size);
  if (claimed < 0) return 0;
  // A damaged directory may let every entry cover the whole file; each is
  // held at most a few times (the cache, a copy, the written-back file).
  VexFuzz::AllocationWatch watch(size * (static_cast<std::size_t>(claimed) + 2), 8);
  const std::string path = VexFuzz::TempFolder() + "/resources.bin";
  VexFuzz::WriteFile(path, data, size);

  std::vector<Seen> seen;
  {
    AutoPtr<Archive> archive(Archive::Open(path));
    const int count = archive->GetFileCount();
    VexFuzz::Check(count <= claimed, "more entries than the header claims");
    for (int i = 0; i < count; ++i) {
      Seen entry;
      entry.name = archive->GetFileName(i);
      VexFuzz::Check(archive->HasFile(entry.name), "a listed entry is not found by its name");
      // The first entry of a name answers for it.
      int first = 0;
      while (archive->GetFileName(first) != entry.name) ++first;
      AutoPtr<Array<uchar>> bytes(archive->Read(entry.name));
      if (bytes.Get()) {
        VexFuzz::Check(bytes->size == archive->GetFileSize(first), "an entry reads another length than it has");
        entry.readable = true;
        entry.bytes = *bytes;
      }
      seen.push_back(std::move(entry));
    }
    archive->Print();
    const uchar added[] = {1, 2, 3};
    archive->Write(kAddedName, Array<uchar>(added, 3));
    if (!archive->Save()) {
      archive->DiscardChanges();
      // Only an entry that cannot be read stops it (the second of two
      // entries of one name cannot be read by its name, so it counts too,
      // also when the name is the added one: the write replaces only the
      // first entry of its name).
      bool explained = false;
      for (std::size_t i = 0; i < seen.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) explained = explained || seen[j].name == seen[i].name;
        if (seen[i].name == kAddedName) continue;
        explained = explained || !seen[i].readable;
      }
      VexFuzz::Check(explained, "an archive in the temporary folder cannot be written back");
      VexFuzz::Check(FileHolds(path, data, size), "a write-back that failed changed the file");
      return 0;
    }
  }

  AutoPtr<Archive> reopened(Archive::Open(path));
  for (const Seen& entry : seen) {
    if (entry.name == kAddedName) continue;
    AutoPtr<Array<uchar>> bytes(reopened->Read(entry.name));
    VexFuzz::Check(bytes.Get() != nullptr, "an entry is lost by writing back");
    // Written back, so every entry was read whole.
    const Seen* first = &entry;
    for (const Seen& other : seen)
      if (other.name == entry.name) {
        first = &other;
        break;
      }
    VexFuzz::Check(first->readable, "an archive with an unreadable entry was written back");
    VexFuzz::Check(SameBytes(*bytes, first->bytes), "an entry changes by writing back");
  }
  AutoPtr<Array<uchar>> added(reopened->Read(kAddedName));
  VexFuzz::Check(added.Get() && added->size == 3, "the added entry is not written back");
  return 0;
}
