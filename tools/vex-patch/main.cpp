// vex-patch: the game maker's tool for the updater's patches.
//
//   vex-patch make OLD_DIR NEW_DIR FILE... -o PATCH
//   vex-patch apply PATCH DIR
//   vex-patch info PATCH
//   vex-patch verify PATCH DIR
//   vex-patch diff OLD NEW OUT
//   vex-patch patch OLD DIFF OUT
//
// One file per command; Command.h has what they share.

#include "Command.h"

#include <Vex/ProgramLog.h>

#include <exception>
#include <new>
#include <string>

namespace {

using namespace VexPatch;

const char* const kHelp =
    "Usage: vex-patch COMMAND ARGUMENTS...\n"
    "\n"
    "Makes, inspects and applies the updater's patches.\n"
    "\n"
    "Commands:\n"
    "  make OLD_DIR NEW_DIR FILE... -o PATCH   the patch that turns each FILE of OLD_DIR into NEW_DIR's\n"
    "  apply PATCH DIR                          applies a patch to the files of DIR\n"
    "  info PATCH                               lists a patch's entries\n"
    "  verify PATCH DIR                         tells, per file of DIR, whether it is old, new or neither\n"
    "  diff OLD NEW OUT                         the diff of one file\n"
    "  patch OLD DIFF OUT                       applies the diff of one file\n"
    "\n"
    "`vex-patch COMMAND --help` describes each. Exit status: 0 on success, 1 on failure,\n"
    "2 for a wrong command line.\n";

int Run(int argc, char** argv) {
  Vex::ProgramLog::KeepToConsole();
  if (argc < 2) return Usage("no command given", kHelp);
  const std::string command = argv[1];
  const Arguments args(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") return Help(kHelp);
  if (command == "make") return Make(args);
  if (command == "apply") return Apply(args);
  if (command == "info") return Info(args);
  if (command == "verify") return Verify(args);
  if (command == "diff") return DiffFiles(args);
  if (command == "patch") return PatchFile(args);
  return Usage("unknown command " + command, kHelp);
}

} // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
}
