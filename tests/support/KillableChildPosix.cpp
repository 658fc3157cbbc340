#include "support/KillableChild.h"
#include "support/ChildEnvironment.h"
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
  std::vector<std::string> envText = ChildEnvironment(options);
  std::vector<char*> envp, args;
  for (std::string& text : envText) envp.push_back(&text[0]);
  envp.push_back(nullptr);
  std::vector<std::string> argvCopy = argv;
  for (std::string& text : argvCopy) args.push_back(&text[0]);
  args.push_back(nullptr);
  const std::string outPath = state->scratch / "out", errPath = state->scratch / "err";

  state->pid = ::fork();
  if (state->pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (!options.workingDir.empty() && ::chdir(options.workingDir.c_str()) != 0) ::_exit(126);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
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
  while (::waitpid(state->pid, &status, 0) < 0) {
  }
  state->done = true;
  if (WIFEXITED(status)) state->result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) state->result.signal = WTERMSIG(status);
  state->result.out = ReadFile(state->scratch / "out");
  state->result.err = ReadFile(state->scratch / "err");
  return state->result;
}

} // namespace VexTest
