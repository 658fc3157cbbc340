// vex-patch apply: a patch applied to a folder, as the updater applies it.

#include "Command.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace VexPatch {

namespace fs = std::filesystem;
using namespace Vex;

namespace {

const char* const kHelp =
    "Usage: vex-patch apply PATCH DIR\n"
    "\n"
    "Applies PATCH to the files of DIR, entry by entry, as the updater does. When an entry fails\n"
    "(a missing file, a file of another length), every file already changed is written back and\n"
    "the exit status is 1. With digests in the patch, a file that already holds its new bytes is\n"
    "left as it is, a file that is neither old nor new fails its entry, and every rebuilt file is\n"
    "checked before it replaces the old one, so that a run interrupted at any moment can simply\n"
    "be run again. Entries whose path is absolute or leaves DIR are refused before anything is\n"
    "written.\n";

} // namespace

int Apply(const Arguments& args) {
  if (WantsHelp(args)) return Help(kHelp);
  if (args.size() != 2) return Usage("apply needs PATCH and DIR", kHelp);
  const std::string patchPath = args[0], dir = args[1];
  AutoPtr<Patch> patch;
  std::string error;
  if (!LoadPatch(patchPath, patch, error)) return Fail(error);
  // Every entry must name a file inside DIR.
  std::vector<std::string> paths;
  if (!EntryPaths(patchPath, *patch, paths, error)) return Fail(error);
  if (!IsFolder(dir)) return Fail(dir + ": no such folder");
  std::error_code code;
  fs::current_path(dir, code);
  if (code) return Fail(dir + ": cannot enter the folder (" + code.message() + ")");

  Progress("Applying " + std::to_string(paths.size()) + " entries to " + dir);
  if (!patch->Apply())
    return Fail("the patch could not be applied to " + dir + "; the files it had changed were written back");
  std::printf("Applied %s to %s: %zu files rebuilt\n", patchPath.c_str(), dir.c_str(), paths.size());
  return 0;
}

} // namespace VexPatch
