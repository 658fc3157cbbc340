#pragma once

// A sandbox installation of the sample game for end-to-end runs: a folder
// with release 1.0, the installer's registry values, and a private home for
// the log. Nothing outside the sandbox is touched.
//
// The registry is the platform's own (SandboxPosix.cpp, SandboxWin32.cpp):
// on POSIX systems a private folder tree for each sandbox; on Windows the
// machine-wide key itself, which every sandbox shares, so the build runs the
// tests that use one a single one at a time (see CMakeLists.txt).

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/UserData.h"

#include <optional>
#include <string>
#include <vector>

namespace VexTest {

#if defined(VEX_E2E_UPDATER)
#define VEX_E2E_AVAILABLE 1
#else
#define VEX_E2E_AVAILABLE 0
#endif

// Skips the test in a build without the updater.
#define VEX_E2E_REQUIRE()                                                   \
  do {                                                                      \
    if (!VEX_E2E_AVAILABLE) GTEST_SKIP() << "the updater is not built here"; \
  } while (0)

extern const char* const kInstallKey; // "SOFTWARE\\Halvane\\Veldra Prototype"
// The failure box, as the updater echoes it on standard error.
extern const char* const kApplyFailed;

std::string UpdaterPath();
std::string BrokenUpdaterPath();
std::string PatchToolPath();
std::string SampleRelease(const std::string& version); // the folder of "1.0" or "1.1"
std::string SamplePatch();
const std::vector<std::string>& SampleFiles();        // in the patch's order

std::vector<std::string> Lines(const std::string& text);

class Sandbox {
public:
  Sandbox();  // an empty key, as the game's installer leaves it
  ~Sandbox(); // removes the key with its values
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& Root() const { return root.Path(); }
  // The installation folder, in the form the installer records as `Path`.
  std::string Install() const;

  // Copies a release (1.0 by default) into Install().
  void InstallRelease(const std::string& version = "1.0") const;
  // Registry values; nullopt removes the value.
  void SetValue(const std::string& name, const std::optional<std::string>& value) const;
  std::optional<std::string> Value(const std::string& name) const;
  void RemoveKey() const;
  // From now on the key's values can be read but none can be written; and
  // again written (the values stay as they are).
  void DenyWrites();
  void AllowWrites();

  // Runs a program with the sandbox's registry and home, from workingDir
  // (the sandbox folder by default).
  ChildResult Run(const std::string& program, const std::string& workingDir = std::string()) const;
  // The environment and working folder Run gives a program.
  ChildOptions Options(const std::string& workingDir = std::string()) const;
  std::vector<std::string> LogLines() const; // "logErrors.txt"
  std::string UserData() const { return home.UserData(); } // the folder of the logs, with its slash
  bool HasLog() const;

  std::string InstalledFile(const std::string& name) const { return ReadFile(Install() + "/" + name); }
  std::string ReleaseFile(const std::string& version, const std::string& name) const {
    return ReadFile(SampleRelease(version) + "/" + name);
  }

private:
  ChildOptions HomeAndRegistry() const; // the child's home and the platform's registry settings

  TempDir root;
  SandboxHome home;
  std::string registry; // POSIX: the registry's folder
};

} // namespace VexTest
