#pragma once

#include <Vex/Types.h>

namespace Vex {

// Something that runs once a frame without being called by the application:
// the module manager updates every registered module in priority order and
// owns it from registration on.
class Module {
public:
  Module() : active(true), dead(false) {}
  virtual ~Module() {}

  // Receives the value passed to ModuleManager::Update, unchanged.
  virtual void Update(uint value) = 0;
  // A constant name; the update of this module is profiled under it.
  virtual const char* GetName() const = 0;
  // Spare hooks for modules of applications; the engine never calls them.
  virtual void OnSuspend() {}
  virtual void OnResume() {}
  // The update order: lower priorities first.
  virtual int GetPriority() const { return 0; }

  // An inactive module is kept but not updated.
  bool active;
  // A dead module is deleted by the manager after the current update pass.
  bool dead;

private:
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
};

} // namespace Vex
