// Preloaded into a program under test (LD_PRELOAD): with VEX_FAIL_FLOCK set,
// flock fails with ENOLCK, as on a file system without locks. Works under
// AddressSanitizer too (with ASAN_OPTIONS=verify_asan_link_order=0).

#include <cerrno>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int flock(int fd, int operation) {
  if (std::getenv("VEX_FAIL_FLOCK")) {
    errno = ENOLCK;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
