// vex-patch patch: the diff of one file applied.

#include "Command.h"
#include "StepTimes.h"

#include <Vex/Location.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace VexPatch {

namespace fs = std::filesystem;
using namespace Vex;

namespace {

const char* const kHelp =
    "Usage: vex-patch patch [--times] OLD DIFF OUT\n"
    "\n"
    "Applies the diff in the file DIFF to the file OLD and writes the result to OUT. OLD must\n"
    "have the length the diff was made from. --times prints on the standard error how long\n"
    "reading, loading, applying and writing took.\n";

} // namespace

// Reads OLD and the diff fully, applies the diff in memory and writes OUT last, so a failure in an
// earlier step leaves OUT untouched.
int PatchFile(const Arguments& args) {
  if (WantsHelp(args)) return Help(kHelp);
  Arguments files;
  bool times = false;
  for (const std::string& arg : args) {
    if (arg == "--times")
      times = true;
    else
      files.push_back(arg);
  }
  if (files.size() != 3) return Usage("patch needs OLD, DIFF and OUT", kHelp);
  // Started after the arguments are checked, so a usage error prints no times. On a later failure
  // the steps finished so far are still printed when the object goes.
  StepTimes steps(times);
  Array<uchar> source;
  std::string error;
  if (!ReadFile(files[0], source, error)) return Fail(error);
  steps.Done("read");
  std::error_code code;
  if (!fs::is_regular_file(files[1], code)) return Fail(files[1] + ": no such file");
  AutoPtr<Diff> diff;
  if (!LoadDiffStream(diff, LocationFile(files[1]), error)) return Fail(files[1] + ": " + error);
  steps.Done("load");
  const DiffSummary s = Summarize(*diff);
  // Compared before applying, so that a wrong OLD is reported with both lengths. A diff made from
  // 1000 bytes refuses an OLD of 999.
  if (source.size != s.sourceSize)
    return Fail(files[0] + " is " + std::to_string(source.size) + " bytes, but the diff was made from a file of " +
                std::to_string(s.sourceSize) + " bytes");
  AutoPtr<Array<uchar>> output(diff->Apply(source));
  // Apply gives null when the blocks do not fit the sizes; the lengths already agree here, so the
  // message blames the diff file.
  if (!output) return Fail(files[1] + ": corrupt diff file (its blocks do not fit its sizes)");
  steps.Done("apply");
  if (!LocationFile(files[2]).Write(*output)) return Fail(files[2] + ": cannot write the file");
  steps.Done("write");
  std::printf("Wrote %s: %u bytes\n", files[2].c_str(), output->size);
  return 0;
}

} // namespace VexPatch
