#pragma once

namespace Vex {

// A mutual-exclusion lock, re-entrant for the thread that holds it.
class Lock {
public:
  virtual ~Lock() {}
  // Blocks until the lock is held by the calling thread.
  virtual void Acquire() = 0;
  // Gives up one level of holding.
  virtual void Release() = 0;
};

// A new lock, owned by the caller.
Lock* CreateLock();

} // namespace Vex
