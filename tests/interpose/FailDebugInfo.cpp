// Preloaded into a program under test (LD_PRELOAD): the first call into
// libdw's frame lookup ends the process with status 1, as libdw itself does
// when an allocation fails while it reads debug information.

#include <unistd.h>

extern "C" {

void* dwfl_begin(const void*) { _exit(1); }

} // extern "C"
