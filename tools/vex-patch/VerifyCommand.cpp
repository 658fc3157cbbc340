// vex-patch verify: whether each file of a folder is old, new or neither.

#include "Command.h"

#include <Vex/Location.h>
#include <Vex/PatchDigests.h>

#include <cstdio>
#include <filesystem>

namespace VexPatch {

namespace fs = std::filesystem;
using namespace Vex;

namespace {

const char* const kHelp =
    "Usage: vex-patch verify PATCH DIR\n"
    "\n"
    "Compares each file of DIR named by PATCH with the lengths and digests the patch carries and\n"
    "prints whether it holds the old bytes, the new bytes or neither (a missing file counts as\n"
    "empty). Nothing is written. Exit status 0 when every file is old or new, 1 when one is\n"
    "neither or the patch carries no digests.\n";

} // namespace

// Loads the patch, vets its paths and the folder, then classifies each file by the patch's digests
// and counts the results. Files that are neither do not stop the loop, so the whole list is
// printed before the status is decided.
int Verify(const Arguments& args) {
  if (WantsHelp(args)) return Help(kHelp);
  if (args.size() != 2) return Usage("verify needs PATCH and DIR", kHelp);
  const std::string patchPath = args[0], dir = args[1];
  AutoPtr<Patch> patch;
  std::vector<std::string> paths;
  std::string error;
  if (!LoadPatchForFolder(patchPath, dir, patch, paths, error)) return Fail(error);
  // Without usable digests there is nothing to compare with, so this is a failure and not a list
  // of "neither".
  if (!HasUsableDigests(*patch))
    return Fail(patchPath + ": the patch carries no usable digests (" + GetDigests(*patch).StatusText() +
                "), so its files cannot be verified");

  std::size_t old = 0, current = 0, neither = 0;
  for (uint i = 0; i < paths.size(); ++i) {
    const std::string file = (fs::path(dir) / paths[i]).string();
    const char* state = "neither";
    // The index i serves both the path and the entry, which holds because LoadPatchForFolder gives
    // one path per entry in the same order.
    switch (ClassifyEntryFile(*patch, i, LocationFile(file))) {
    case EntryFileState::kUnreadable:
      // An unreadable file ends the command at once, without the closing counts, since its state
      // is unknown.
      return Fail(file + ": cannot read the file");
    case EntryFileState::kOld:
      ++old;
      state = "old";
      break;
    case EntryFileState::kNew:
      ++current;
      state = "new";
      break;
    case EntryFileState::kNeither:
      ++neither;
      break;
    }
    std::printf("  [%u] %s: %s\n", i + 1, paths[i].c_str(), state);
  }
  std::printf("%zu old, %zu new, %zu neither\n", old, current, neither);
  // A mix of old and new files still gives 0; one file that is neither is enough for 1.
  return neither ? kFailure : 0;
}

} // namespace VexPatch
