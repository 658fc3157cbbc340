/*
 * Runs a child on inheritable file handles and keeps its process handles until destruction. Kill
 * records whether termination succeeded, and Wait uses that record to choose between reporting a
 * signal and an exit code. Wait stores its result, so later calls return the same one without
 * waiting again.
 */
#include "support/KillableChild.h"
#include "support/ChildLaunch.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace VexTest {

namespace {

// The exit code TerminateProcess gives the killed child.
const UINT kKilledCode = 137;
// Reported as the signal that ended a killed child, as on POSIX (SIGKILL).
const int kKilledSignal = 9;

} // namespace

struct KillableChild::State {
  TempDir scratch;
  PROCESS_INFORMATION process = {};
  bool started = false;
  bool killed = false;
  bool done = false;
  ChildResult result;
};

KillableChild::KillableChild(const std::vector<std::string>& argv, const ChildOptions& options)
    : state(new State()) {
  // Checked first because the failure message below reads argv[0].
  if (argv.empty()) {
    ADD_FAILURE() << "no program to run";
    return;
  }
  const std::string inPath = state->scratch / "in";
  WriteFile(inPath, "");
  const HANDLE in = OpenInheritable(inPath, GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = OpenInheritable(state->scratch / "out", GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = OpenInheritable(state->scratch / "err", GENERIC_WRITE, CREATE_ALWAYS);
  // Stays 0 when one of the files could not be opened, since the start is then not tried.
  DWORD error = 0;
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE)
    state->started = StartChild(argv, options, in, out, err, state->process, error);
  // The test's own handles are closed whether or not the child started; those that failed to open
  // are skipped.
  for (HANDLE handle : {in, out, err})
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  if (!state->started) ADD_FAILURE() << "cannot start " << argv[0] << " (error " << error << ")";
}

KillableChild::~KillableChild() {
  if (!Started()) return;
  // A child already waited for skips this step, but its two handles still have to be closed below.
  if (!state->done) {
    Kill();
    Wait();
  }
  ::CloseHandle(state->process.hThread);
  ::CloseHandle(state->process.hProcess);
}

bool KillableChild::Started() const { return state->started; }

void KillableChild::Kill() {
  // TerminateProcess fails once the child has ended by itself: only a
  // success means the kill stopped it.
  if (Started() && !state->done && !state->killed)
    state->killed = ::TerminateProcess(state->process.hProcess, kKilledCode) != 0;
}

ChildResult KillableChild::Wait() {
  if (!Started() || state->done) return state->result;
  ::WaitForSingleObject(state->process.hProcess, INFINITE);
  state->done = true;
  DWORD code = 0;
  // A killed child reports signal 9 and leaves status untouched, so the code 137 does not appear
  // in the result.
  if (state->killed)
    state->result.signal = kKilledSignal;
  else if (::GetExitCodeProcess(state->process.hProcess, &code))
    state->result.status = static_cast<int>(code);
  state->result.out = TextLines(ReadFile(state->scratch / "out"));
  state->result.err = TextLines(ReadFile(state->scratch / "err"));
  return state->result;
}

std::string KillableChild::ErrorSoFar() const { return ReadFile(state->scratch / "err"); }

} // namespace VexTest
