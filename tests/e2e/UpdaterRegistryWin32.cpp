// The updater against the values as Windows' own registry tool sets and
// shows them: the installer's strings in, the recorded version out.

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <regex>

using namespace VexTest;

namespace {

// Runs the system's reg.exe on the installation's key.
ChildResult Reg(const std::vector<std::string>& arguments) {
  char system[MAX_PATH];
  const UINT length = ::GetSystemDirectoryA(system, MAX_PATH);
  std::vector<std::string> argv = {std::string(system, length) + "\\reg.exe"};
  argv.push_back(arguments[0]);
  argv.push_back(std::string("HKEY_LOCAL_MACHINE\\") + kInstallKey);
  argv.insert(argv.end(), arguments.begin() + 1, arguments.end());
  return RunChild(argv);
}

TEST(UpdaterRegistry, ReadsTheValuesRegSetsAndRecordsAStringRegShows) {
  VEX_E2E_REQUIRE();
  Sandbox sandbox;
  sandbox.InstallRelease();
  ASSERT_EQ(Reg({"add", "/v", "Version", "/t", "REG_SZ", "/d", "1.0.0", "/f"}).status, 0);
  ASSERT_EQ(Reg({"add", "/v", "Path", "/t", "REG_SZ", "/d", sandbox.Install(), "/f"}).status, 0);

  const ChildResult run = sandbox.Run(UpdaterPath());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "Success: Patch Successful\n");
  const ChildResult query = Reg({"query", "/v", "Version"});
  EXPECT_EQ(query.status, 0);
  EXPECT_TRUE(std::regex_search(query.out, std::regex(R"(\n\s*Version\s+REG_SZ\s+1\.1\.0\n)"))) << query.out;
}

} // namespace
