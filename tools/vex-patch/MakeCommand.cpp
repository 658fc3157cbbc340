// vex-patch make: the patch of two release folders.

#include "Command.h"

#include <Vex/Location.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

namespace VexPatch {

namespace fs = std::filesystem;
using namespace Vex;

namespace {

const char* const kHelp =
    "Usage: vex-patch make [--no-digests] OLD_DIR NEW_DIR FILE... -o PATCH\n"
    "\n"
    "Makes a patch with one entry per FILE, in the order given: the diff (block size 16) from\n"
    "OLD_DIR/FILE to NEW_DIR/FILE. Each entry names its file by the relative name FILE, which\n"
    "the updater resolves in the installation folder. A FILE missing from OLD_DIR is one the\n"
    "patch creates; every FILE must exist in NEW_DIR. PATCH is a serializer stream of version 0\n"
    "holding the patch, as the updater embeds it, followed by the length and digest (XXH3-128)\n"
    "of each file's old and new bytes. Applying checks every file against them: a file that is\n"
    "already new is left alone, one that is neither old nor new is refused. --no-digests leaves\n"
    "them out (the patch then applies without those checks).\n";

// What the updater embeds: a patch stream must fit its image.
const uint kUpdaterImageSize = VEX_PATCH_IMAGE_SIZE;

} // namespace

// Checks every argument and file name first, then enters OLD_DIR to build the entries, returns to
// the previous folder and saves. A bad name in the list is thus reported before any diff is made.
int Make(const Arguments& args) {
  if (WantsHelp(args)) return Help(kHelp);
  Arguments positional;
  std::string output;
  bool digests = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" || args[i] == "--output") {
      if (i + 1 == args.size()) return Usage("-o needs the patch file's name", kHelp);
      // Takes the next argument whatever it looks like. When -o is repeated the last one counts,
      // and an empty name is treated below as if -o were not given.
      output = args[++i];
    } else if (args[i] == "--no-digests") {
      digests = false;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (output.empty()) return Usage("make needs -o PATCH", kHelp);
  // Three is the least: two folders and one file. With "old new a.txt b.txt", files becomes a.txt
  // and b.txt.
  if (positional.size() < 3) return Usage("make needs OLD_DIR, NEW_DIR and at least one FILE", kHelp);
  const std::string oldDir = positional[0], newDir = positional[1];
  const Arguments files(positional.begin() + 2, positional.end());

  if (!IsFolder(oldDir)) return Fail(oldDir + ": no such folder");
  if (!IsFolder(newDir)) return Fail(newDir + ": no such folder");
  std::set<std::string> seen;
  for (const std::string& name : files) {
    if (!IsInsideFolder(name)) return Fail(name + ": a file must be named relative to the release folders");
    // back() needs a non-empty string, which IsInsideFolder has just ensured by refusing an empty
    // name.
    if (name.back() == '/' || name.back() == '\\') return Fail(name + ": names a folder, not a file");
    // Two entries of one file (also "./a" and "A" beside "a") would write
    // back the bytes in between when a later entry fails.
    if (!seen.insert(EntryPathKey(name)).second) return Fail(name + ": listed twice (names compare without case)");
    const std::string newFile = (fs::path(newDir) / name).string();
    std::error_code error;
    if (!fs::is_regular_file(newFile, error)) return Fail(newFile + ": no such file in the new release");
    const std::string oldFile = (fs::path(oldDir) / name).string();
    // A missing old file passes, since the patch then creates it; something that exists but is no
    // regular file, such as a folder, does not.
    if (fs::exists(oldFile, error) && !fs::is_regular_file(oldFile, error))
      return Fail(oldFile + ": not a file");
  }

  // The entries keep the bare relative names, so the old files are read from
  // inside the old release.
  const std::string newRoot = Absolute(newDir), patchPath = Absolute(output);
  std::error_code error;
  const fs::path previous = fs::current_path(error);
  // The current folder belongs to the whole process, so between here and the restore below every
  // relative path is resolved inside OLD_DIR.
  fs::current_path(oldDir, error);
  if (error) return Fail(oldDir + ": cannot enter the folder (" + error.message() + ")");

  AutoPtr<Patch> patch(CreatePatch());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i];
    Progress("[" + std::to_string(i + 1) + "/" + std::to_string(files.size()) + "] " + name);
    if (!fs::exists(name, error)) std::printf("%s is new in this release: the patch creates it\n", name.c_str());
    // The first location is the bare name, which both reads the old file from the current folder
    // and becomes the entry's name. The second is absolute and so does not depend on the current
    // folder.
    patch->Add(LocationFile(name), LocationFile((fs::path(newRoot) / name).string()));
  }
  if (!previous.empty()) fs::current_path(previous, error);
  // Comes after the last Add, so that it covers every entry.
  if (!digests) RemoveDigests(*patch);

  uint size = 0;
  if (!SavePatchStream(patch, LocationFile(patchPath), 0, &size)) return Fail(patchPath + ": cannot write the file");
  std::printf("Wrote %s: %zu entries, %u bytes\n", output.c_str(), files.size(), size);
  // Size does not make the command fail: the patch is already written and the status stays 0,
  // because it can still be applied from a file.
  if (size > kUpdaterImageSize)
    std::printf("Note: this patch is larger than the updater's %u-byte image and cannot be embedded.\n",
                kUpdaterImageSize);
  return 0;
}

} // namespace VexPatch
