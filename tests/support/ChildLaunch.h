#pragma once

// Windows only: how the test support starts a child process (the
// environment block, the quoted command line, the standard streams as
// files). Internal to tests/support: ChildProcessWin32.cpp and
// KillableChildWin32.cpp share it.

#include "support/ChildProcess.h"

#include <windows.h>

#include <string>
#include <vector>

namespace VexTest {

// Under Wine, a POSIX path (the build's folders) in the form Windows
// programs use; other paths as they are.
std::string DosPath(const std::string& path);

// The standard streams are in text mode: "\r\n" ends a line.
std::string TextLines(const std::string& bytes);

// A file opened so that a child can inherit the handle.
HANDLE OpenInheritable(const std::string& path, DWORD access, DWORD disposition);

// Starts argv with the options' environment changes and working folder and
// the given standard streams (inherited handles; the caller closes its own
// copies). On failure returns false with the Windows error in `error`.
bool StartChild(const std::vector<std::string>& argv, const ChildOptions& options, HANDLE in, HANDLE out, HANDLE err,
                PROCESS_INFORMATION& process, DWORD& error);

} // namespace VexTest
