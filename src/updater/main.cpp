// The updater's entry and the installation check.

#include "Updater.h"

#include <Vex/OS.h>
#include <Vex/ProgramLog.h>

#include <string>

namespace Updater {

const char* const kRegistryKey = "SOFTWARE\\Halvane\\Veldra Prototype";
const char* const kVersionValue = "Version";
const char* const kPathValue = "Path";
const char* const kSourceVersion = "1.0.0";
const char* const kTargetVersion = "1.1.0";

int Run() {
  using namespace Vex;
  // Versions compare exactly: same bytes, case-sensitive, no trimming.
  const std::string version = OS::GetRegistryString(kRegistryKey, kVersionValue);
  if (version == kTargetVersion) {
    OS::MessageBox("Error", "Veldra v1.1 is already installed!");
    return 1;
  }
  if (version != kSourceVersion) {
    OS::MessageBox("Error", "Patch requires Veldra v1.0");
    return 1;
  }
  ProgramLog::Message("Updater found correct version");

  const std::string path = OS::GetRegistryString(kRegistryKey, kPathValue);
  if (path.empty()) {
    OS::MessageBox("Error", "Unable to read Veldra directory registry key");
    return 1;
  }
  ProgramLog::Message("Updater found target directory at <" + path + ">");

  // Every file name in the patch is relative to the working directory. A
  // folder that cannot be entered is not reported here: the files are then
  // not found and the patch run fails with its own box.
  OS::ChangeDir(path);
  return RunPatch();
}

} // namespace Updater

// The arguments and the environment are accepted and ignored.
int main(int, char**, char**) { return Updater::Run(); }
