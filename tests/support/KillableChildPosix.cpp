/*
 * Runs a child whose output goes to files in a scratch folder, which are read back once it has
 * ended. Kill only sends the signal; Wait reaps the process and stores the result. After that,
 * done keeps both from using a pid that the system may have given to another process. The
 * destructor does both steps before the scratch folder is removed.
 */
#include "support/KillableChild.h"
#include "support/ChildStartPosix.h"
#include "support/TempDir.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VexTest {

struct KillableChild::State {
  TempDir scratch;
  pid_t pid = -1;
  bool done = false;
  ChildResult result;
};

KillableChild::KillableChild(const std::vector<std::string>& argv, const ChildOptions& options)
    : state(new State()) {
  state->pid = StartChild(argv, options, "/dev/null", state->scratch / "out", state->scratch / "err");
}

KillableChild::~KillableChild() {
  if (!Started() || state->done) return;
  Kill();
  Wait();
}

bool KillableChild::Started() const { return state->pid > 0; }

void KillableChild::Kill() {
  if (Started() && !state->done) ::kill(state->pid, SIGKILL);
}

ChildResult KillableChild::Wait() {
  if (!Started() || state->done) return state->result;
  int status = 0;
  // A signal can interrupt the wait, so it is repeated.
  while (::waitpid(state->pid, &status, 0) < 0) {
  }
  state->done = true;
  if (WIFEXITED(status)) state->result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) state->result.signal = WTERMSIG(status);
  state->result.out = ReadFile(state->scratch / "out");
  state->result.err = ReadFile(state->scratch / "err");
  return state->result;
}

std::string KillableChild::ErrorSoFar() const { return ReadFile(state->scratch / "err"); }

} // namespace VexTest
