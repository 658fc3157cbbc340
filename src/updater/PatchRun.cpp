// The patch run: loads the embedded patch, applies it and reports.

#include "Updater.h"

#include <Vex/AutoPtr.h>
#include <Vex/Location.h>
#include <Vex/OS.h>
#include <Vex/Patch.h>
#include <Vex/ProgramLog.h>
#include <Vex/Serializer.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace Updater {

void ShowFailure() {
  Vex::OS::MessageBox("Error",
                      "Failed to apply patch. Please try running the updeter with admin privileges. If this does not "
                      "solve the problem, please report this issue on the Veldra forums!");
}

int RunPatch() {
  using namespace Vex;
  AutoPtr<Patch> patch(CreatePatch());
  bool loaded = false;
  {
    // The location owns a heap copy of the image; it and the loader are gone
    // as soon as loading ends.
    LocationMemory location;
    location.data.Resize(static_cast<uint>(kPatchImageSize));
    std::memcpy(location.data.data, PatchImage(), kPatchImageSize);
    loaded = LoadPatchStream(patch, location, 0);
  }
  if (!loaded) {
    OS::MessageBox("Error", "Failed to read patch data");
    return 1;
  }

  std::fputs("Patching to Veldra v1.1 ...\n", stdout);
  std::fflush(stdout);

  if (!patch->Apply()) {
    // The patch has already written back every file it changed.
    ShowFailure();
    return 1;
  }
  // The box comes first; the version is then recorded, and the exit status
  // stays 0 whatever the registry write gives.
  OS::MessageBox("Success", "Patch Successful");
  // The files are right whatever happens here; a version left at the old
  // one only makes the next run check them again and find them up to date.
  if (!OS::SetRegistryString(kRegistryKey, kVersionValue, kTargetVersion))
    ProgramLog::Error(std::string("Failed to record version ") + kTargetVersion +
                      " in the registry; run the updater again to record it");
  return 0;
}

} // namespace Updater
