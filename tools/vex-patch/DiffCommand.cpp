// vex-patch diff: the diff of one file.

#include "Command.h"
#include "StepTimes.h"

#include <Vex/Location.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace VexPatch {

namespace fs = std::filesystem;
using namespace Vex;

namespace {

const char* const kHelp =
    "Usage: vex-patch diff [--block-size N] [--times] OLD NEW OUT\n"
    "\n"
    "Writes to OUT the diff that turns the file OLD into the file NEW: a serializer stream of\n"
    "version 0 holding one diff. The block size is 16 unless given. --times prints on the\n"
    "standard error how long reading, diffing, saving (making the stream in memory) and\n"
    "writing (the file, flushed to disk) took.\n";

} // namespace

int DiffFiles(const Arguments& args) {
  if (WantsHelp(args)) return Help(kHelp);
  Arguments positional;
  uint blockSize = 16;
  bool times = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--times") {
      times = true;
    } else if (args[i] == "--block-size" || args[i] == "-b") {
      if (i + 1 == args.size()) return Usage("--block-size needs a number", kHelp);
      const std::string text = args[++i];
      char* end = nullptr;
      const unsigned long value = std::strtoul(text.c_str(), &end, 10);
      // An empty text has to be tested by itself, because strtoul then stops at the terminator
      // just as it does after a full number. "16k" stops at the k and is refused, as are 0 and
      // 65537.
      if (text.empty() || *end || value < 1 || value > 65536)
        return Usage("the block size must be a number from 1 to 65536", kHelp);
      blockSize = static_cast<uint>(value);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 3) return Usage("diff needs OLD, NEW and OUT", kHelp);
  const std::string &oldFile = positional[0], &newFile = positional[1], &out = positional[2];
  std::error_code code;
  // NEW is checked before OLD is read, so a mistyped name is reported before any long work starts.
  if (!fs::is_regular_file(newFile, code)) return Fail(newFile + ": no such file");
  StepTimes steps(times);
  Array<uchar> source;
  std::string error;
  if (!ReadFile(oldFile, source, error)) return Fail(error);
  steps.Done("read");
  // The old file is indexed before the new one is read, and the index is
  // freed before the diff is saved, so that the three are never in memory
  // at once while the index is at its largest.
  const char* step = "diff";
  // Each call of the callback closes the step that was running, under the name held in step, and
  // then names the one that begins. With the calls in the order index, read, match, the indexing
  // time goes to "diff", reading NEW adds to the "read" already recorded for OLD, and matching
  // adds to "diff" again.
  AutoPtr<Diff> diff(CreateDiff(source, LocationFile(newFile), blockSize, [&](DiffStep next) {
    steps.Done(step);
    switch (next) {
    case DiffStep::kIndexSource:
      Progress("Indexing " + oldFile + " (" + std::to_string(source.size) + " bytes)");
      step = "diff";
      break;
    case DiffStep::kReadTarget:
      step = "read";
      break;
    case DiffStep::kMatch:
      Progress("Diffing " + oldFile + " and " + newFile);
      step = "diff";
      break;
    }
  }));
  if (!diff) return Fail(newFile + ": cannot read the file");
  // No callback marks the end of matching, so the last step is closed here.
  steps.Done(step);
  // Taken while the diff is at hand and kept as a value, so the printing after the save does not
  // need the diff.
  const DiffSummary summary = Summarize(*diff);
  uint size = 0;
  // The callback ends "save" once the stream has been made in memory; what follows until the
  // function returns is counted as "write".
  if (!SaveDiffStream(diff, LocationFile(out), size, [&] { steps.Done("save"); }))
    return Fail(out + ": cannot write the file");
  steps.Done("write");
  std::printf("Wrote %s: %u bytes\n", out.c_str(), size);
  PrintSummary(summary);
  return 0;
}

} // namespace VexPatch
