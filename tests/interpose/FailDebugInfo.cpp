// Preloaded into a program under test (LD_PRELOAD): the first call into
// libdw's frame lookup ends the process with status 1, as libdw itself does
// when an allocation fails while it reads debug information; with
// VEX_FAIL_DEBUG_INFO=hang it waits for ever instead.

#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" {

void* dwfl_begin(const void*) {
  const char* how = std::getenv("VEX_FAIL_DEBUG_INFO");
  if (how && std::strcmp(how, "hang") == 0)
    for (;;) pause();
  _exit(1);
}

} // extern "C"
