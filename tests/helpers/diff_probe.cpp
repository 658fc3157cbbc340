// Runs one diff action chosen by the first argument, so that tests can watch
// how a process ends.

#include <Vex/Vex.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  const std::string action = argc > 1 ? argv[1] : "";
  if (action == "zero-block-size") {
    Vex::Array<Vex::uchar> source(64), target(64);
    Vex::AutoPtr<Vex::Diff> diff = Vex::CreateDiff(source, target, 0);
    std::printf("returned %p\n", static_cast<void*>(diff.Get()));
    return 0;
  }
  std::fprintf(stderr, "unknown action \"%s\"\n", action.c_str());
  return 2;
}
