/*
 * Runs a program to its end on Windows, with files in a scratch folder as its standard streams.
 * The handles are opened inheritable, passed to StartChild and closed here whether or not the
 * launch worked; the output files are read once the process has ended. A failure to open the
 * streams or to launch is added as a test failure and leaves the status at -1.
 */
#include "support/ChildProcess.h"
#include "support/ChildLaunch.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace VexTest {

std::string HelperPath(const std::string& name) {
  return DosPath(std::string(VEX_TEST_HELPERS_DIR)) + "\\" + name + VEX_EXECUTABLE_SUFFIX;
}

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildResult result;
  if (argv.empty()) {
    ADD_FAILURE() << "no program to run";
    return result;
  }
  TempDir scratch;
  const std::string inPath = scratch / "in", outPath = scratch / "out", errPath = scratch / "err";
  WriteFile(inPath, options.input);

  const HANDLE in = OpenInheritable(inPath, GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = OpenInheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = OpenInheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot open the child's standard streams in " << scratch.Path();
    // Some of the three may have opened, so just the valid ones are closed.
    for (HANDLE handle : {in, out, err})
      if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    return result;
  }

  PROCESS_INFORMATION process = {};
  DWORD error = 0;
  const bool started = StartChild(argv, options, in, out, err, process, error);
  ::CloseHandle(in);
  ::CloseHandle(out);
  ::CloseHandle(err);
  if (!started) {
    ADD_FAILURE() << "cannot start " << argv[0] << " (error " << error << ")";
    return result;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  // Windows exit codes are unsigned 32-bit values, so 0xFFFFFFFF becomes -1, the same status as
  // for a child that never started.
  if (::GetExitCodeProcess(process.hProcess, &code)) result.status = static_cast<int>(code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  result.out = TextLines(ReadFile(outPath));
  result.err = TextLines(ReadFile(errPath));
  return result;
}

} // namespace VexTest
