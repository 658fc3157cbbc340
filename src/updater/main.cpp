// The updater's entry and the installation check.

#include "Updater.h"

#include <Vex/Assert.h>
#include <Vex/AutoPtr.h>
#include <Vex/ConfinedFolder.h>
#include <Vex/OS.h>
#include <Vex/ProgramLog.h>

#include <cstdio>
#include <new>
#include <string>

namespace Updater {

const char* const kRegistryKey = "SOFTWARE\\Halvane\\Veldra Prototype";
const char* const kVersionValue = "Version";
const char* const kPathValue = "Path";
const char* const kSourceVersion = "1.0.0";
const char* const kTargetVersion = "1.1.0";

namespace {

// Refuses any installed version but the one this patch applies to, with
// its box; true when the version is that one. Versions compare exactly:
// same bytes, case-sensitive, no trimming.
bool IsSourceVersion(const std::string& version) {
  using Vex::OS::MessageBox;
  if (version == kTargetVersion) {
    MessageBox("Error", "Veldra v1.1 is already installed!");
    return false;
  }
  if (version != kSourceVersion) {
    MessageBox("Error", "Patch requires Veldra v1.0");
    return false;
  }
  return true;
}

} // namespace

int Run() {
  using namespace Vex;
  // One update at a time: the installation folder stays locked for the whole
  // run, from before the version is read, so that a run that follows a
  // finished update finds the version it recorded. A second run refuses
  // before it logs anything: its first line would start a new logErrors.txt
  // and cut the running update's log.
  const std::string path = OS::GetRegistryString(kRegistryKey, kPathValue);
  AutoPtr<ConfinedFolder> folder;
  std::string problem;
  if (!path.empty()) folder = ConfinedFolder::Open(path, problem);
  if (folder) {
    const ConfinedFolder::LockResult lock = folder->TryLock(problem);
    if (lock != ConfinedFolder::kLocked) {
      if (lock == ConfinedFolder::kLockFailed) std::fprintf(stderr, "Cannot lock <%s>: %s\n", path.c_str(), problem.c_str());
      OS::MessageBox("Error", "Another update of Veldra is running. Wait for it to finish, then run the updater again.");
      return 1;
    }
  }
  if (!IsSourceVersion(OS::GetRegistryString(kRegistryKey, kVersionValue))) return 1;
  ProgramLog::Message("Updater found correct version");

  if (path.empty()) {
    OS::MessageBox("Error", "Unable to read Veldra directory registry key");
    return 1;
  }
  ProgramLog::Message("Updater found target directory at <" + path + ">");

  // Every file name in the patch is relative to the working directory: a
  // folder that cannot be entered patches nothing.
  if (!folder || !folder->MakeWorkingDirectory()) {
    ProgramLog::Error("Cannot enter the installation folder <" + path + ">" + (problem.empty() ? "" : ": " + problem));
    ShowFailure();
    return 1;
  }
  return RunPatch();
}

} // namespace Updater

// The arguments and the environment are accepted and ignored. Running out of
// memory outside the patching of one file (which fails that file and writes
// the others back) is a broken invariant.
int main(int, char**, char**) {
  try {
    return Updater::Run();
  } catch (const std::bad_alloc&) {
    VEX_ASSERT_FAILURE("src/updater/main", 90, "!\"Out of memory\"");
  }
}
