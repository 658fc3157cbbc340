// `vex-archive list` on a file of arbitrary bytes, run in process: it must
// end with status 0 or 1 and never crash (the tool checks magic and count
// itself before the engine sees the file).

#include "FuzzSupport.h"

#include <string>

int VexArchiveMain(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VexFuzz::AllocationWatch watch(size, 8);
  const std::string path = VexFuzz::TempFolder() + "/listed.bin";
  VexFuzz::WriteFile(path, data, size);
  std::string program = "vex-archive", command = "list", file = path;
  char* argv[] = {&program[0], &command[0], &file[0], nullptr};
  const int status = VexArchiveMain(3, argv);
  VexFuzz::Check(status == 0 || status == 1, "vex-archive list ends with a status other than 0 or 1");
  return 0;
}
