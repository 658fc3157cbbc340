// Runs one broken invariant of the math and generator code, chosen by the
// first argument, so that tests can read the report it leaves.

#include <Vex/Vex.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Run(const std::string& action) {
  using namespace Vex;
  if (action == "normalize-zero") return static_cast<int>(Normalize(V3(0, 0, 0)).x);
  if (action == "normalize-tiny") return static_cast<int>(Normalize(V3(1e-9f, 0, 0)).x);
  if (action == "lookat-eye") return static_cast<int>(Matrix::LookAt(V3(1, 2, 3), V3(1, 2, 3), V3(0, 1, 0)).data[0]);
  if (action == "lookat-parallel-up")
    return static_cast<int>(Matrix::LookAt(V3(0, 0, 0), V3(0, 5, 0), V3(0, 1, 0)).data[0]);
  if (action == "choice-empty") return RandomChoice(std::vector<int>());
  if (action == "face6") return static_cast<int>(AABB(V3(0, 0, 0), V3(1, 1, 1)).GetFace(6).d);
  if (action == "vandercorput-base1") return static_cast<int>(VanDerCorput(3, 1));
  if (action == "generator-push101") {
    RandomGenerator* generator = CreateLCG(0);
    for (int i = 0; i < 101; ++i) generator->Push();
    return 0;
  }
  if (action == "generator-pop-empty") {
    RandomGenerator::Pop();
    return 0;
  }
  if (action == "generator-push100") {
    // The full stack holds; report the top so the test sees it worked.
    RandomGenerator* generator = CreateLCG(0);
    for (int i = 0; i < 100; ++i) generator->Push();
    std::printf("%s\n", RandomGenerator::GetCurrent() == generator ? "top" : "other");
    for (int i = 0; i < 100; ++i) RandomGenerator::Pop();
    std::printf("%s\n", RandomGenerator::GetCurrent() ? "non-empty" : "empty");
    delete generator;
    return 0;
  }
  std::fprintf(stderr, "math_probe: unknown action '%s'\n", action.c_str());
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: math_probe ACTION\n");
    return 2;
  }
  return Run(argv[1]);
}
