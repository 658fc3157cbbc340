// vex-patch info: a patch's entries, their diffs and digests.

#include "Command.h"

#include <Vex/Location.h>
#include <Vex/PatchDigests.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace VexPatch {

namespace fs = std::filesystem;
using namespace Vex;

namespace {

const char* const kHelp =
    "Usage: vex-patch info PATCH\n"
    "\n"
    "Lists the entries of PATCH: each file's path, its diff's blocks, the bytes copied from the\n"
    "old file and the bytes carried in the patch, and the old and new sizes; and whether the patch\n"
    "carries digests (present, absent or damaged) with each file's old and new digest.\n";

} // namespace

// Works from the patch alone and needs no folder. Entry paths are only printed, so they do not go
// through EntryPaths, and a patch that Verify would refuse for its paths can still be listed.
int Info(const Arguments& args) {
  if (WantsHelp(args)) return Help(kHelp);
  if (args.size() != 1) return Usage("info needs PATCH", kHelp);
  AutoPtr<Patch> patch;
  std::string error;
  if (!LoadPatch(args[0], patch, error)) return Fail(error);
  std::error_code code;
  const auto fileSize = fs::file_size(args[0], code);
  const uint count = GetEntryCount(*patch);
  std::printf("%s: patch stream version 0, %u entries, %llu bytes\n", args[0].c_str(), count,
              static_cast<unsigned long long>(code ? 0 : fileSize));
  const PatchDigests& digests = GetDigests(*patch);
  const bool usable = HasUsableDigests(*patch);
  // Digests that are present but unusable get their own line, because the status text alone would
  // not say that they are being ignored.
  if (digests.IsPresent() && !usable)
    std::printf("Digests: present, but they do not match the entries (ignored)\n");
  else
    std::printf("Digests: %s\n", digests.StatusText().c_str());
  DiffSummary total;
  for (uint i = 0; i < count; ++i) {
    std::string path;
    // An entry that does not name a file is shown by its location's text instead of ending the
    // listing.
    if (!GetEntryPath(*patch, i, path)) path = GetEntryLocation(*patch, i).ToString();
    std::printf("  [%u] %s\n", i + 1, path.c_str());
    const DiffSummary s = Summarize(GetEntryDiff(*patch, i));
    PrintSummary(s);
    // Indexing digests.entries by the entry number relies on the digests matching the patch's
    // entries, so it is done only when they are usable.
    if (usable) {
      const EntryDigests& d = digests.entries[i];
      std::printf("    old digest %s, new digest %s\n", d.oldBytes.digest.ToString().c_str(),
                  d.newBytes.digest.ToString().c_str());
    }
    // Only the two byte counts are summed; the other fields of total are not used.
    total.copiedBytes += s.copiedBytes;
    total.literalBytes += s.literalBytes;
  }
  std::printf("Total: copied %llu bytes, literal %llu bytes\n", static_cast<unsigned long long>(total.copiedBytes),
              static_cast<unsigned long long>(total.literalBytes));
  return 0;
}

} // namespace VexPatch
