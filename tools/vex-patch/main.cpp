// vex-patch: the game maker's tool for the updater's patches.
//
//   vex-patch make OLD_DIR NEW_DIR FILE... -o PATCH
//   vex-patch apply PATCH DIR
//   vex-patch info PATCH
//   vex-patch verify PATCH DIR
//   vex-patch diff OLD NEW OUT
//   vex-patch patch OLD DIFF OUT

#include "PatchFiles.h"

#include <Vex/DiffImpl.h>
#include <Vex/DiffIndex.h>
#include <Vex/Location.h>
#include <Vex/PatchDigests.h>
#include <Vex/ProgramLog.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using namespace Vex;
using namespace VexPatch;
namespace fs = std::filesystem;

const int kFailure = 1;
const int kUsage = 2;
// What the updater embeds: a patch stream must fit this image.
const uint kUpdaterImageSize = 4194304;

const char* const kMainHelp =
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

const char* const kMakeHelp =
    "Usage: vex-patch make [--no-digests] OLD_DIR NEW_DIR FILE... -o PATCH\n"
    "\n"
    "Makes a patch with one entry per FILE, in the order given: the diff (block size 16) from\n"
    "OLD_DIR/FILE to NEW_DIR/FILE. Each entry names its file by the relative name FILE, which\n"
    "the updater resolves in the installation folder. A FILE missing from OLD_DIR is one the\n"
    "patch creates; every FILE must exist in NEW_DIR. PATCH is a serializer stream of version 0\n"
    "holding the patch, as the updater embeds it, followed by the length and digest (XXH3-128)\n"
    "of each file's old and new bytes. Applying checks every file against them: a file that is\n"
    "already new is left alone, one that is neither old nor new is refused. --no-digests leaves\n"
    "them out (the patch then applies without those checks).\n";

const char* const kApplyHelp =
    "Usage: vex-patch apply PATCH DIR\n"
    "\n"
    "Applies PATCH to the files of DIR, entry by entry, as the updater does. When an entry fails\n"
    "(a missing file, a file of another length), every file already changed is written back and\n"
    "the exit status is 1. With digests in the patch, a file that already holds its new bytes is\n"
    "left as it is, a file that is neither old nor new fails its entry, and every rebuilt file is\n"
    "checked before it replaces the old one, so that a run interrupted at any moment can simply\n"
    "be run again. Entries whose path is absolute or leaves DIR are refused before anything is\n"
    "written.\n";

const char* const kInfoHelp =
    "Usage: vex-patch info PATCH\n"
    "\n"
    "Lists the entries of PATCH: each file's path, its diff's blocks, the bytes copied from the\n"
    "old file and the bytes carried in the patch, and the old and new sizes; and whether the patch\n"
    "carries digests (present, absent or damaged) with each file's old and new digest.\n";

const char* const kVerifyHelp =
    "Usage: vex-patch verify PATCH DIR\n"
    "\n"
    "Compares each file of DIR named by PATCH with the lengths and digests the patch carries and\n"
    "prints whether it holds the old bytes, the new bytes or neither (a missing file counts as\n"
    "empty). Nothing is written. Exit status 0 when every file is old or new, 1 when one is\n"
    "neither or the patch carries no digests.\n";

const char* const kDiffHelp =
    "Usage: vex-patch diff [--block-size N] [--times] OLD NEW OUT\n"
    "\n"
    "Writes to OUT the diff that turns the file OLD into the file NEW: a serializer stream of\n"
    "version 0 holding one diff. The block size is 16 unless given. --times prints on the\n"
    "standard error how long reading, diffing and saving took.\n";

const char* const kPatchHelp =
    "Usage: vex-patch patch [--times] OLD DIFF OUT\n"
    "\n"
    "Applies the diff in the file DIFF to the file OLD and writes the result to OUT. OLD must\n"
    "have the length the diff was made from. --times prints on the standard error how long\n"
    "reading, loading, applying and writing took.\n";

// The wall time of each step of a command, printed with --times as
// "times: read 0.052 s, diff 1.310 s, save 0.204 s". A step done twice
// (reading a second file, say) adds to its first time.
class StepTimes {
public:
  explicit StepTimes(bool enabled) : enabled(enabled), last(std::chrono::steady_clock::now()) {}
  void Done(const char* step) {
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last).count();
    last = now;
    for (Step& known : steps)
      if (known.name == step) {
        known.seconds += seconds;
        return;
      }
    steps.push_back({step, seconds});
  }
  ~StepTimes() {
    if (!enabled || steps.empty()) return;
    std::string line = "times: ";
    for (const Step& step : steps) {
      char text[64];
      std::snprintf(text, sizeof text, "%s%s %.3f s", &step == &steps.front() ? "" : ", ", step.name.c_str(),
                    step.seconds);
      line += text;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
  }

private:
  struct Step {
    std::string name;
    double seconds;
  };
  bool enabled;
  std::chrono::steady_clock::time_point last;
  std::vector<Step> steps;
};

bool gProgress = false;

int Fail(const std::string& message) {
  std::fprintf(stderr, "vex-patch: %s\n", message.c_str());
  return kFailure;
}

int Usage(const std::string& message, const char* help) {
  std::fprintf(stderr, "vex-patch: %s\n\n%s", message.c_str(), help);
  return kUsage;
}

int Help(const char* help) {
  std::fputs(help, stdout);
  return 0;
}

// Progress for long work, on a terminal only.
void Progress(const std::string& text) {
  if (!gProgress) return;
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

bool WantsHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") return true;
  return false;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

std::string Absolute(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

void PrintSummary(const DiffSummary& s) {
  std::printf("    source %u bytes, target %u bytes\n", s.sourceSize, s.targetSize);
  std::printf("    %u blocks: %u copied runs, %u literal runs\n", s.blocks, s.copiedRuns, s.literalRuns);
  std::printf("    copied %llu bytes, literal %llu bytes\n", static_cast<unsigned long long>(s.copiedBytes),
              static_cast<unsigned long long>(s.literalBytes));
}

// Every entry's path, each one checked to stay inside the folder the patch is
// applied to; false with the message when one does not.
bool EntryPaths(const std::string& patchPath, const PatchImpl& impl, std::vector<std::string>& paths,
                std::string& error) {
  for (const PatchEntry& entry : impl.entries) {
    std::string path;
    if (!EntryPath(entry, path)) {
      error = patchPath + ": an entry does not name a file: " + entry.location->ToString();
      return false;
    }
    if (!IsInsideFolder(path)) {
      error = patchPath + ": the entry " + path + " names a file outside the folder";
      return false;
    }
    paths.push_back(path);
  }
  return true;
}

int Make(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return Help(kMakeHelp);
  std::vector<std::string> positional;
  std::string output;
  bool digests = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" || args[i] == "--output") {
      if (i + 1 == args.size()) return Usage("-o needs the patch file's name", kMakeHelp);
      output = args[++i];
    } else if (args[i] == "--no-digests") {
      digests = false;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (output.empty()) return Usage("make needs -o PATCH", kMakeHelp);
  if (positional.size() < 3) return Usage("make needs OLD_DIR, NEW_DIR and at least one FILE", kMakeHelp);
  const std::string oldDir = positional[0], newDir = positional[1];
  const std::vector<std::string> files(positional.begin() + 2, positional.end());

  if (!IsFolder(oldDir)) return Fail(oldDir + ": no such folder");
  if (!IsFolder(newDir)) return Fail(newDir + ": no such folder");
  std::set<std::string> seen;
  for (const std::string& name : files) {
    if (!IsInsideFolder(name)) return Fail(name + ": a file must be named relative to the release folders");
    if (!seen.insert(fs::path(name).lexically_normal().generic_string()).second)
      return Fail(name + ": listed twice");
    const std::string newFile = (fs::path(newDir) / name).string();
    std::error_code error;
    if (!fs::is_regular_file(newFile, error)) return Fail(newFile + ": no such file in the new release");
    const std::string oldFile = (fs::path(oldDir) / name).string();
    if (fs::exists(oldFile, error) && !fs::is_regular_file(oldFile, error))
      return Fail(oldFile + ": not a file");
  }

  // The entries keep the bare relative names, so the old files are read from
  // inside the old release.
  const std::string newRoot = Absolute(newDir), patchPath = Absolute(output);
  std::error_code error;
  const fs::path previous = fs::current_path(error);
  fs::current_path(oldDir, error);
  if (error) return Fail(oldDir + ": cannot enter the folder (" + error.message() + ")");

  AutoPtr<Patch> patch(CreatePatch());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i];
    Progress("[" + std::to_string(i + 1) + "/" + std::to_string(files.size()) + "] " + name);
    if (!fs::exists(name, error)) std::printf("%s is new in this release: the patch creates it\n", name.c_str());
    patch->Add(LocationFile(name), LocationFile((fs::path(newRoot) / name).string()));
  }
  if (!previous.empty()) fs::current_path(previous, error);
  if (!digests) static_cast<PatchImpl&>(*patch).digests = PatchDigests();

  uint size = 0;
  std::string message;
  if (!SavePatch(patch, patchPath, size, message)) return Fail(message);
  std::printf("Wrote %s: %zu entries, %u bytes\n", output.c_str(), files.size(), size);
  if (size > kUpdaterImageSize)
    std::printf("Note: this patch is larger than the updater's %u-byte image and cannot be embedded.\n",
                kUpdaterImageSize);
  return 0;
}

int Apply(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return Help(kApplyHelp);
  if (args.size() != 2) return Usage("apply needs PATCH and DIR", kApplyHelp);
  const std::string patchPath = args[0], dir = args[1];
  AutoPtr<Patch> patch;
  std::string error;
  if (!LoadPatch(patchPath, patch, error)) return Fail(error);
  // Every entry must name a file inside DIR.
  const PatchImpl& impl = static_cast<const PatchImpl&>(*patch);
  std::vector<std::string> paths;
  if (!EntryPaths(patchPath, impl, paths, error)) return Fail(error);
  if (!IsFolder(dir)) return Fail(dir + ": no such folder");
  std::error_code code;
  fs::current_path(dir, code);
  if (code) return Fail(dir + ": cannot enter the folder (" + code.message() + ")");

  Progress("Applying " + std::to_string(impl.entries.size()) + " entries to " + dir);
  if (!patch->Apply())
    return Fail("the patch could not be applied to " + dir + "; the files it had changed were written back");
  std::printf("Applied %s to %s: %zu files rebuilt\n", patchPath.c_str(), dir.c_str(), impl.entries.size());
  return 0;
}

int Info(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return Help(kInfoHelp);
  if (args.size() != 1) return Usage("info needs PATCH", kInfoHelp);
  AutoPtr<Patch> patch;
  std::string error;
  if (!LoadPatch(args[0], patch, error)) return Fail(error);
  const PatchImpl& impl = static_cast<const PatchImpl&>(*patch);
  std::error_code code;
  const auto fileSize = fs::file_size(args[0], code);
  std::printf("%s: patch stream version 0, %zu entries, %llu bytes\n", args[0].c_str(), impl.entries.size(),
              static_cast<unsigned long long>(code ? 0 : fileSize));
  const bool digests = impl.HasUsableDigests();
  if (impl.digests.IsPresent() && !digests)
    std::printf("Digests: present, but they do not match the entries (ignored)\n");
  else
    std::printf("Digests: %s\n", impl.digests.StatusText().c_str());
  DiffSummary total;
  for (std::size_t i = 0; i < impl.entries.size(); ++i) {
    const PatchEntry& entry = impl.entries[i];
    std::string path;
    if (!EntryPath(entry, path)) path = entry.location->ToString();
    std::printf("  [%zu] %s\n", i + 1, path.c_str());
    const DiffSummary s = Summarize(*entry.diff);
    PrintSummary(s);
    if (digests) {
      const EntryDigests& d = impl.digests.entries[i];
      std::printf("    old digest %s, new digest %s\n", d.oldBytes.digest.ToString().c_str(),
                  d.newBytes.digest.ToString().c_str());
    }
    total.copiedBytes += s.copiedBytes;
    total.literalBytes += s.literalBytes;
  }
  std::printf("Total: copied %llu bytes, literal %llu bytes\n", static_cast<unsigned long long>(total.copiedBytes),
              static_cast<unsigned long long>(total.literalBytes));
  return 0;
}

int Verify(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return Help(kVerifyHelp);
  if (args.size() != 2) return Usage("verify needs PATCH and DIR", kVerifyHelp);
  const std::string patchPath = args[0], dir = args[1];
  AutoPtr<Patch> patch;
  std::string error;
  if (!LoadPatch(patchPath, patch, error)) return Fail(error);
  const PatchImpl& impl = static_cast<const PatchImpl&>(*patch);
  if (!impl.HasUsableDigests())
    return Fail(patchPath + ": the patch carries no usable digests (" + impl.digests.StatusText() +
                "), so its files cannot be verified");
  std::vector<std::string> paths;
  if (!EntryPaths(patchPath, impl, paths, error)) return Fail(error);
  if (!IsFolder(dir)) return Fail(dir + ": no such folder");

  std::size_t counts[3] = {0, 0, 0};
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string file = (fs::path(dir) / paths[i]).string();
    Array<uchar> bytes;
    std::error_code code;
    if (fs::exists(file, code) && !ReadFile(file, bytes, error)) return Fail(error);
    const EntryDigests& d = impl.digests.entries[i];
    const int state = d.newBytes.Matches(bytes) ? 1 : d.oldBytes.Matches(bytes) ? 0 : 2;
    static const char* const kStates[] = {"old", "new", "neither"};
    ++counts[state];
    std::printf("  [%zu] %s: %s\n", i + 1, paths[i].c_str(), kStates[state]);
  }
  std::printf("%zu old, %zu new, %zu neither\n", counts[0], counts[1], counts[2]);
  return counts[2] ? kFailure : 0;
}

int DiffFiles(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return Help(kDiffHelp);
  std::vector<std::string> positional;
  uint blockSize = 16;
  bool times = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--times") {
      times = true;
    } else if (args[i] == "--block-size" || args[i] == "-b") {
      if (i + 1 == args.size()) return Usage("--block-size needs a number", kDiffHelp);
      const std::string text = args[++i];
      char* end = nullptr;
      const unsigned long value = std::strtoul(text.c_str(), &end, 10);
      if (text.empty() || *end || value < 1 || value > 65536)
        return Usage("the block size must be a number from 1 to 65536", kDiffHelp);
      blockSize = static_cast<uint>(value);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 3) return Usage("diff needs OLD, NEW and OUT", kDiffHelp);
  StepTimes steps(times);
  Array<uchar> source, target;
  std::string error;
  std::error_code code;
  if (!fs::is_regular_file(positional[1], code)) return Fail(positional[1] + ": no such file");
  if (!ReadFile(positional[0], source, error)) return Fail(error);
  steps.Done("read");
  AutoPtr<Diff> diff;
  uint64 common = 0, targetSize = 0;
  if (!CommonStartWithFile(positional[1], source, common, targetSize, error)) return Fail(error);
  if (FirstMatchEndsTheWalk(source.size, targetSize, common, blockSize)) {
    // The new file begins as the old one does and differs at most in its
    // last block: its diff is one match and the rest, and needs no index.
    if (!ReadFile(positional[1], target, error)) return Fail(error);
    steps.Done("read");
    diff = CreateDiff(source, target, blockSize);
  } else {
    // The source's index is built before the target is read, and freed
    // before the diff is saved, so that the three are never in memory at
    // once while the index is at its largest.
    Progress("Indexing " + positional[0] + " (" + std::to_string(source.size) + " bytes)");
    const DiffIndex index(source.data, source.size, blockSize);
    steps.Done("diff");
    if (!ReadFile(positional[1], target, error)) return Fail(error);
    steps.Done("read");
    Progress("Diffing " + positional[0] + " (" + std::to_string(source.size) + " bytes) and " + positional[1] + " (" +
             std::to_string(target.size) + " bytes)");
    diff = CreateDiffWithIndex(index, source, target);
  }
  steps.Done("diff");
  const DiffSummary s = Summarize(*diff);
  uint size = 0;
  if (!SaveDiff(diff, positional[2], size, error)) return Fail(error);
  steps.Done("save");
  std::printf("Wrote %s: %u bytes\n", positional[2].c_str(), size);
  PrintSummary(s);
  return 0;
}

int PatchFile(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return Help(kPatchHelp);
  std::vector<std::string> files;
  bool times = false;
  for (const std::string& arg : args) {
    if (arg == "--times")
      times = true;
    else
      files.push_back(arg);
  }
  if (files.size() != 3) return Usage("patch needs OLD, DIFF and OUT", kPatchHelp);
  StepTimes steps(times);
  Array<uchar> source;
  AutoPtr<Diff> diff;
  std::string error;
  if (!ReadFile(files[0], source, error)) return Fail(error);
  steps.Done("read");
  if (!LoadDiff(files[1], diff, error)) return Fail(error);
  steps.Done("load");
  const DiffSummary s = Summarize(*diff);
  if (source.size != s.sourceSize)
    return Fail(files[0] + " is " + std::to_string(source.size) + " bytes, but the diff was made from a file of " +
                std::to_string(s.sourceSize) + " bytes");
  AutoPtr<Array<uchar>> output(diff->Apply(source));
  if (!output) return Fail(files[1] + ": corrupt diff file (its blocks do not fit its sizes)");
  steps.Done("apply");
  if (!LocationFile(files[2]).Write(*output)) return Fail(files[2] + ": cannot write the file");
  steps.Done("write");
  std::printf("Wrote %s: %u bytes\n", files[2].c_str(), output->size);
  return 0;
}

int Run(int argc, char** argv) {
  ProgramLog::KeepToConsole();
  gProgress = ::isatty(2) != 0;
  if (argc < 2) return Usage("no command given", kMainHelp);
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") return Help(kMainHelp);
  if (command == "make") return Make(args);
  if (command == "apply") return Apply(args);
  if (command == "info") return Info(args);
  if (command == "verify") return Verify(args);
  if (command == "diff") return DiffFiles(args);
  if (command == "patch") return PatchFile(args);
  return Usage("unknown command " + command, kMainHelp);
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
