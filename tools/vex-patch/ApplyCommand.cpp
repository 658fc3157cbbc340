// vex-patch apply: a patch applied to a folder, as the updater applies it.

#include "Command.h"

#include <Vex/ConfinedFolder.h>

#include <cstdio>

namespace VexPatch {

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
    "be run again. Entries whose path is absolute or leaves DIR (through \"..\" or a link) are\n"
    "refused before anything is written. Two runs on one folder never interleave: the second\n"
    "waits for the first.\n";

} // namespace

int Apply(const Arguments& args) {
  if (WantsHelp(args)) return Help(kHelp);
  if (args.size() != 2) return Usage("apply needs PATCH and DIR", kHelp);
  const std::string patchPath = args[0], dir = args[1];
  // Every entry must name a file inside DIR.
  AutoPtr<Patch> patch;
  std::vector<std::string> paths;
  std::string error;
  if (!LoadPatchForFolder(patchPath, dir, patch, paths, error)) return Fail(error);
  AutoPtr<ConfinedFolder> folder(ConfinedFolder::Open(dir, error));
  if (!folder) return Fail(dir + ": cannot open the folder (" + error + ")");
  // One run at a time in a folder: a second one waits for the first.
  ConfinedFolder::LockResult lock = folder->TryLock(error);
  if (lock == ConfinedFolder::kHeld) {
    std::fprintf(stderr, "vex-patch: waiting for another process that is patching %s\n", dir.c_str());
    lock = folder->Lock(error);
  }
  if (lock != ConfinedFolder::kLocked) return Fail(dir + ": cannot lock the folder (" + error + ")");
  // A link on the way out of DIR is refused as ".." is, before anything is
  // written; the patch stays confined while it runs, too.
  for (const std::string& path : paths) {
    uint64 size = 0;
    if (folder->Inspect(path, size) == ConfinedFolder::kOutside)
      return Fail(patchPath + ": the entry " + path + " leads outside " + dir + " through a link");
  }
  if (!folder->MakeWorkingDirectory()) return Fail(dir + ": cannot enter the folder");

  Progress("Applying " + std::to_string(paths.size()) + " entries to " + dir);
  std::vector<EntryOutcome> outcomes;
  if (!ApplyPatch(*patch, outcomes))
    return Fail("the patch could not be applied to " + dir + "; the files it had changed were written back");
  std::size_t rebuilt = 0, current = 0;
  for (EntryOutcome outcome : outcomes) {
    if (outcome == EntryOutcome::kRebuilt) ++rebuilt;
    if (outcome == EntryOutcome::kAlreadyNew) ++current;
  }
  std::printf("Applied %s to %s: %zu file%s rebuilt, %zu already up to date\n", patchPath.c_str(), dir.c_str(),
              rebuilt, rebuilt == 1 ? "" : "s", current);
  return 0;
}

} // namespace VexPatch
