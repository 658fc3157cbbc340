// The two single-file commands of the bench, with the file format of
// vex-patch: a serializer stream of version 0 holding one diff.
//
//   vex-diff-driver diff OLD NEW OUT      block size 16
//   vex-diff-driver patch OLD DIFF OUT

#include <Vex/Diff.h>
#include <Vex/Location.h>
#include <Vex/ProgramLog.h>
#include <Vex/Serializer.h>

#include <cstdio>
#include <string>

using namespace Vex;

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "vex-diff-driver: %s\n", message.c_str());
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  ProgramLog::KeepToConsole();
  if (argc != 5 || (std::string(argv[1]) != "diff" && std::string(argv[1]) != "patch"))
    return Fail("usage: vex-diff-driver diff OLD NEW OUT | patch OLD DIFF OUT");
  const std::string command = argv[1];
  AutoPtr<Array<uchar>> old(LocationFile(argv[2]).Read());
  if (!old) return Fail(std::string("cannot read ") + argv[2]);
  if (command == "diff") {
    AutoPtr<Array<uchar>> target(LocationFile(argv[3]).Read());
    if (!target) return Fail(std::string("cannot read ") + argv[3]);
    AutoPtr<Diff> diff = CreateDiff(*old, *target, 16);
    target = nullptr;  // only the diff is needed from here on
    Diff* pointer = diff.Get();
    LocationFile out(argv[4]);
    SaveObject(pointer, out, 0);
    return out.Exists() ? 0 : Fail(std::string("cannot write ") + argv[4]);
  }
  AutoPtr<Diff> diff;
  if (!LoadObject(diff, LocationFile(argv[3]), 0) || !diff) return Fail(std::string("cannot load ") + argv[3]);
  AutoPtr<Array<uchar>> output(diff->Apply(*old));
  if (!output) return Fail("the diff does not fit " + std::string(argv[2]));
  return LocationFile(argv[4]).Write(*output) ? 0 : Fail(std::string("cannot write ") + argv[4]);
}
