#pragma once

#include <Vex/Types.h>

namespace Vex {

class Module;

// Keeps every module in priority order and updates them once a frame.
class ModuleManager {
public:
  virtual ~ModuleManager() {}

  // Registers a module and takes ownership of it. It joins the update at the
  // next Update call, so a module registered during an update waits a frame.
  virtual void Add(Module* module) = 0;
  // Deletes every module of the update list in list order, logging
  // "Cleaning Up <name>" for each, then "Successfully unloaded all modules.".
  // Modules still waiting for their first update are left alone.
  virtual void UnloadAll() = 0;
  // Takes in the waiting modules, updates every active module that is not
  // dead inside a profiler section named after it, then deletes the dead ones.
  virtual void Update(uint value) = 0;
};

// The single manager, created on first use and never destroyed.
ModuleManager* GetModuleManager();

} // namespace Vex
