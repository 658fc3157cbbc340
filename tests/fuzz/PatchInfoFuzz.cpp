// `vex-patch info` on a file of arbitrary bytes, run in process: it must end
// with status 0 or 1 and never crash.

#include "FuzzSupport.h"

#include <string>

int VexPatchMain(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VexFuzz::AllocationWatch watch(size, 64);
  const std::string path = VexFuzz::TempFolder() + "/fuzzed.patch";
  VexFuzz::WriteFile(path, data, size);
  std::string program = "vex-patch", command = "info", file = path;
  char* argv[] = {&program[0], &command[0], &file[0], nullptr};
  const int status = VexPatchMain(3, argv);
  VexFuzz::Check(status == 0 || status == 1, "vex-patch info ends with a status other than 0 or 1");
  return 0;
}
