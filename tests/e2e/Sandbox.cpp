/*
 * Holds what the sandbox does alike on each platform: it hands out the updater, patch tool and
 * sample paths fixed at build time, copies a release into the installation folder and runs child
 * programs. Run goes through Options, which takes the home and registry settings from the
 * platform's HomeAndRegistry and adds a working folder. LogLines and HasLog look in that same
 * home, so a test reads the log of the program it has just run.
 */
#include "Sandbox.h"

#include <Vex/OS.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace VexTest {

namespace fs = std::filesystem;

const char* const kInstallKey = "SOFTWARE\\Halvane\\Veldra Prototype";
const char* const kApplyFailed =
    "Error: Failed to apply patch. Please try running the updeter with admin privileges. If this does not solve the "
    "problem, please report this issue on the Veldra forums!\n";

namespace {
#if VEX_E2E_AVAILABLE
const char* const kUpdater = VEX_E2E_UPDATER;
const char* const kBrokenUpdater = VEX_E2E_BROKEN_UPDATER;
const char* const kPatchTool = VEX_PROGRAM_VEX_PATCH;
const char* const kSampleRelease = VEX_E2E_SAMPLE_RELEASE;
const char* const kSamplePatch = VEX_E2E_SAMPLE_PATCH;
#else
// The names must exist in a build without the updater too, so that the tests compile;
// VEX_E2E_REQUIRE then skips a test before it uses them.
const char* const kUpdater = "";
const char* const kBrokenUpdater = "";
const char* const kPatchTool = "";
const char* const kSampleRelease = "";
const char* const kSamplePatch = "";
#endif
} // namespace

std::string UpdaterPath() { return kUpdater; }
std::string BrokenUpdaterPath() { return kBrokenUpdater; }
std::string PatchToolPath() { return kPatchTool; }
std::string SampleRelease(const std::string& version) { return std::string(kSampleRelease) + "/" + version; }
std::string SamplePatch() { return kSamplePatch; }

const std::vector<std::string>& SampleFiles() {
  static const std::vector<std::string> files = {"Veldra.exe", "VeldraGame.exe", "VeldraCore.dll", "resources.bin"};
  return files;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  Vex::StringSplit(text, lines, '\n');
  return lines;
}

void Sandbox::InstallRelease(const std::string& version) const {
  fs::create_directories(Install());
  // Overwriting lets a test call this again to put back files that were damaged or patched.
  for (const std::string& name : SampleFiles())
    fs::copy_file(SampleRelease(version) + "/" + name, Install() + "/" + name, fs::copy_options::overwrite_existing);
}

ChildOptions Sandbox::Options(const std::string& workingDir) const {
  ChildOptions options = HomeAndRegistry();
  options.workingDir = workingDir.empty() ? Root() : workingDir;
  return options;
}

ChildResult Sandbox::Run(const std::string& program, const std::string& workingDir) const {
  return RunChild({program}, Options(workingDir));
}

std::vector<std::string> Sandbox::LogLines() const { return Lines(ReadFile(home.UserData() + "logErrors.txt")); }

bool Sandbox::HasLog() const { return FileExists(home.UserData() + "logErrors.txt"); }

} // namespace VexTest
