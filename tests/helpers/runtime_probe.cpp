// Runs one action of the runtime (modules, profiler, generic handles, sound)
// chosen by the first argument, so that tests can watch what it does to a
// process: its exit status, its output, its assertion report.

#include <Vex/Module/SoundEngine.h>
#include <Vex/UI/Generic.h>
#include <Vex/Vex.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class NamedModule : public Vex::Module {
public:
  NamedModule(const char* name_, int priority_) : name(name_), priority(priority_) {}
  void Update(Vex::uint) override {}
  const char* GetName() const override { return name; }
  int GetPriority() const override { return priority; }

private:
  const char* name;
  int priority;
};

int Run(const std::string& action, int argc, char** argv) {
  using namespace Vex;
  if (action == "sections") {
    // sections COUNT: opens COUNT nested sections, then closes them all
    const int count = argc > 2 ? std::atoi(argv[2]) : 0;
    for (int i = 0; i < count; ++i) GetProfiler()->BeginSection("s" + std::to_string(i));
    for (int i = 0; i < count; ++i) GetProfiler()->EndSection();
    std::printf("closed %d\n", count);
    return 0;
  }
  if (action == "section-unnamed") GetProfiler()->BeginSection("");
  if (action == "end-unopened") {
    GetProfiler()->BeginSection("only");
    GetProfiler()->EndSection();
    GetProfiler()->EndSection();
  }
  if (action == "crash-in") {
    // crash-in NAME...: a fatal signal inside the nested sections NAME...
    OS::ConfigureSignalHandlers();
    for (int i = 2; i < argc; ++i) GetProfiler()->BeginSection(argv[i]);
    std::raise(SIGSEGV);
    return 0;
  }
  if (action == "unload-all") {
    // The profiler and a UI-like module of priority 10, then the unload.
    GetProfiler();
    GetModuleManager()->Add(new NamedModule("UIManager", 10));
    GetModuleManager()->Update(0);
    GetModuleManager()->UnloadAll();
    // The profiler is gone; asking again gives a fresh one.
    GetProfiler()->BeginSection("after");
    std::printf("location %s\n", GetProfiler()->GetLocation());
    GetProfiler()->EndSection();
    return 0;
  }
  if (action == "exit-running") {
    // Leaves the process with a profiling run in progress and a section open.
    GetProfiler()->Start();
    GetProfiler()->BeginSection("open");
    return 0;
  }
  if (action == "assert-running") {
    GetProfiler()->Start();
    GetProfiler()->BeginSection("open");
    VEX_ASSERT_FAILURE("src/engine/Vex/Example", 9, "while sampling");
  }
  if (action == "generic-empty") {
    Generic<int> empty;
    return empty();
  }
  if (action == "sound-none") return GetSoundEngine() ? 0 : 1;
  if (action == "sound-deleted") {
    delete CreateSoundEngine(false);
    return GetSoundEngine() ? 0 : 1;
  }
  std::fprintf(stderr, "runtime_probe: unknown action '%s'\n", action.c_str());
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: runtime_probe ACTION [ARG...]\n");
    return 2;
  }
  return Run(argv[1], argc, argv);
}
