/*
 * Implements Lock with a std::recursive_mutex, so each Acquire needs its own Release on the same
 * thread.
 */
#include <Vex/Lock.h>

#include <mutex>

namespace Vex {
namespace {

class LockImpl : public Lock {
public:
  void Acquire() override { mutex.lock(); }
  void Release() override { mutex.unlock(); }

private:
  std::recursive_mutex mutex;
};

} // namespace

Lock* CreateLock() { return new LockImpl(); }

} // namespace Vex
