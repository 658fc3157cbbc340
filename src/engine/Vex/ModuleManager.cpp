#include <Vex/ModuleManager.h>

#include <Vex/Module.h>
#include <Vex/Profiler.h>
#include <Vex/ProgramLog.h>

#include <string>
#include <vector>

namespace Vex {
namespace {

class ModuleManagerImpl : public ModuleManager {
public:
  void Add(Module* module) override { pending.push_back(module); }

  void UnloadAll() override {
    // Destructors may register new modules or ask for the profiler again:
    // work on a list of our own so that nothing they do can disturb the walk.
    std::vector<Module*> unloading;
    unloading.swap(modules);
    for (Module* module : unloading) {
      ProgramLog::Message(std::string("Cleaning Up <") + module->GetName() + ">");
      delete module;
    }
    ProgramLog::Message("Successfully unloaded all modules.");
  }

  void Update(uint value) override {
    TakeInPending();
    // Modules registered from here on wait in the pending list.
    for (std::size_t i = 0; i < modules.size(); ++i) {
      Module* module = modules[i];
      if (!module->active || module->dead) continue;
      GetProfiler()->BeginSection(module->GetName());
      module->Update(value);
      GetProfiler()->EndSection();
    }
    for (std::size_t i = 0; i < modules.size();) {
      if (modules[i]->dead) {
        Module* module = modules[i];
        modules.erase(modules.begin() + static_cast<std::ptrdiff_t>(i));
        delete module;
      } else {
        ++i;
      }
    }
  }

private:
  // Inserts each waiting module before the first one of strictly greater
  // priority: the list stays sorted and equal priorities keep their order.
  void TakeInPending() {
    std::vector<Module*> arriving;
    arriving.swap(pending);
    for (Module* module : arriving) {
      const int priority = module->GetPriority();
      std::size_t at = 0;
      while (at < modules.size() && modules[at]->GetPriority() <= priority) ++at;
      modules.insert(modules.begin() + static_cast<std::ptrdiff_t>(at), module);
    }
  }

  std::vector<Module*> modules;  // sorted by priority, ascending
  std::vector<Module*> pending;  // in registration order
};

} // namespace

ModuleManager* GetModuleManager() {
  // Never destroyed: modules may still be registered during static destruction.
  static ModuleManager* manager = new ModuleManagerImpl();
  return manager;
}

} // namespace Vex
