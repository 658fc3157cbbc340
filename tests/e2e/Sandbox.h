#pragma once

// A sandbox installation of the sample game for end-to-end runs: a folder
// with release 1.0, a private registry holding the installer's values, and a
// private home for the log. Nothing outside the sandbox is touched.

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

// Skips the test in a build without the updater or without a sandbox
// registry (the Windows build, see CMakeLists.txt).
#define VEX_E2E_REQUIRE()                                                   \
  do {                                                                      \
    if (!VEX_E2E_AVAILABLE) GTEST_SKIP() << "the updater is not built here"; \
  } while (0)

extern const char* const kInstallKey; // "SOFTWARE\\Halvane\\Veldra Prototype"

std::string UpdaterPath();
std::string BrokenUpdaterPath();
std::string PatchToolPath();
std::string SampleRelease(const std::string& version); // the folder of "1.0" or "1.1"
std::string SamplePatch();
const std::vector<std::string>& SampleFiles();        // in the patch's order

std::vector<std::string> Lines(const std::string& text);

class Sandbox {
public:
  Sandbox();

  const std::string& Root() const { return root.Path(); }
  std::string Install() const { return root / "Veldra"; }
  std::string Registry() const { return registry; }
  std::string KeyFolder() const;

  // Copies release 1.0 into Install().
  void InstallRelease(const std::string& version = "1.0") const;
  // Registry values; nullopt removes the value.
  void SetValue(const std::string& name, const std::optional<std::string>& value) const;
  std::optional<std::string> Value(const std::string& name) const;
  void RemoveKey() const;
  // Puts the registry elsewhere (created, with the key folder).
  void MoveRegistry(const std::string& folder);

  // Runs a program with the sandbox's registry and home, from workingDir
  // (the sandbox folder by default).
  ChildResult Run(const std::string& program, const std::string& workingDir = std::string()) const;
  std::vector<std::string> LogLines() const; // "logErrors.txt"
  bool HasLog() const;

  std::string InstalledFile(const std::string& name) const { return ReadFile(Install() + "/" + name); }
  std::string ReleaseFile(const std::string& version, const std::string& name) const {
    return ReadFile(SampleRelease(version) + "/" + name);
  }

private:
  TempDir root;
  SandboxHome home;
  std::string registry;
};

} // namespace VexTest
