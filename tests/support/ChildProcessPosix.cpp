/*
 * Runs a program to its end and gathers its exit status, ending signal, peak memory and output.
 * RunChild writes the input to a scratch file, StartChild forks with the three standard streams on
 * files, and the output is read only after wait4 has reaped the child. Files, unlike pipes, cannot
 * fill up and stall a child whose output is not being read yet. PreloadLibrary only edits the
 * options, so it has to be called before the launch.
 */
#include "support/ChildProcess.h"
#include "support/ChildStartPosix.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace VexTest {

namespace {

std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text(*entry);
    // Splits at the first '=', so a value may hold more of them: A=b=c gives A and b=c.
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) environment[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& change : options.environment) {
    if (change.second)
      environment[change.first] = *change.second;
    else
      environment.erase(change.first);
  }
  std::vector<std::string> text;
  for (const auto& variable : environment) text.push_back(variable.first + "=" + variable.second);
  return text;
}

} // namespace

pid_t StartChild(const std::vector<std::string>& argv, const ChildOptions& options, const std::string& inPath,
                 const std::string& outPath, const std::string& errPath) {
  // The strings and pointer lists are built before the fork, because in the child of a threaded
  // process another thread may have held the heap's lock. envp and args point into envText and
  // argvCopy, which must stay unchanged until execve.
  std::vector<std::string> envText = ChildEnvironment(options);
  std::vector<char*> envp, args;
  for (std::string& text : envText) envp.push_back(&text[0]);
  envp.push_back(nullptr);
  std::vector<std::string> argvCopy = argv;
  for (std::string& text : argvCopy) args.push_back(&text[0]);
  args.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(inPath.c_str(), O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Comes after the streams are opened, so relative stream paths still start from the test's
    // folder, while a relative program path is resolved in the new one. 126 marks a failed setup,
    // 127 a failed execve.
    if (!options.workingDir.empty() && ::chdir(options.workingDir.c_str()) != 0) ::_exit(126);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

std::string HelperPath(const std::string& name) { return std::string(VEX_TEST_HELPERS_DIR) + "/" + name + VEX_EXECUTABLE_SUFFIX; }

void PreloadLibrary(ChildOptions& options, const std::string& library) {
  const std::string::size_type slash = library.rfind('/');
  // /b/x.so gives the folder /b and the library x.so; a bare x.so gives the folder ".".
  const std::string folder = slash == std::string::npos ? "." : library.substr(0, slash);
  const char* searched = std::getenv("LD_LIBRARY_PATH");
  // An empty search path adds no colon, since the loader takes an empty element as the current
  // folder.
  options.environment["LD_LIBRARY_PATH"] = folder + (searched && *searched ? ":" + std::string(searched) : std::string());
  options.environment["LD_PRELOAD"] = library.substr(slash == std::string::npos ? 0 : slash + 1);
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  options.environment["ASAN_OPTIONS"] =
      (sanitizer && *sanitizer ? std::string(sanitizer) + ":" : std::string()) + "verify_asan_link_order=0";
}

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildResult result;
  TempDir scratch;
  const std::string inPath = scratch / "in", outPath = scratch / "out", errPath = scratch / "err";
  WriteFile(inPath, options.input);

  const pid_t pid = StartChild(argv, options, inPath, outPath, errPath);
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return result;
  }
  int status = 0;
  struct rusage usage;
  while (::wait4(pid, &status, 0, &usage) < 0) {
  }
  result.peakMemoryKiB = usage.ru_maxrss;
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

} // namespace VexTest
