/*
 * Gives the commands their shared plumbing: messages, path checks and the loading of input files.
 * Functions that can fail on a file return false and put the reason, led by a file or folder name,
 * into a string that the command hands to Fail, whose result becomes the exit status.
 * LoadPatchForFolder chains the checks: the patch is loaded, its entry paths are vetted, and the
 * folder is looked up last.
 */
#include "Command.h"

#include <Vex/Location.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace VexPatch {

namespace fs = std::filesystem;
using namespace Vex;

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

// Looks at every argument, so a help flag wins wherever it stands, even where an option's value is
// expected.
bool WantsHelp(const Arguments& args) {
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") return true;
  return false;
}

void Progress(const std::string& text) {
  // The terminal test runs once, at the first call; with standard error sent to a file or pipe, no
  // progress lines are written.
  static const bool terminal = ::isatty(2) != 0;
  if (!terminal) return;
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

bool IsFolder(const std::string& path) {
  // The error_code overload makes a missing or unreachable path come out as false instead of an
  // exception.
  std::error_code error;
  return fs::is_directory(path, error);
}

std::string Absolute(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

namespace {

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

} // namespace

bool ReadFile(const std::string& path, Array<uchar>& bytes, std::string& error) {
  if (!IsRegularFile(path)) {
    error = path + ": no such file";
    return false;
  }
  AutoPtr<Array<uchar>> read(LocationFile(path).Read());
  if (!read) {
    error = path + ": cannot read the file";
    return false;
  }
  // Swapped in only after a good read, so a failed call leaves the caller's array as it was.
  bytes.Swap(*read);
  return true;
}

bool LoadPatch(const std::string& path, AutoPtr<Patch>& patch, std::string& error) {
  if (!IsRegularFile(path)) {
    error = path + ": no such file";
    return false;
  }
  if (!LoadPatchStream(patch, LocationFile(path), error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool IsInsideFolder(const std::string& path) {
  if (path.empty()) return false;
  const fs::path p(path);
  // On Windows "C:a" has a root name and "\a" a root directory though neither is absolute, so all
  // three tests are needed.
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const fs::path& part : p)
    if (part == "..") return false;
  return true;
}

bool EntryPaths(const std::string& patchPath, const Patch& patch, std::vector<std::string>& paths,
                std::string& error) {
  for (uint i = 0; i < GetEntryCount(patch); ++i) {
    std::string path;
    if (!GetEntryPath(patch, i, path)) {
      error = patchPath + ": an entry does not name a file: " + GetEntryLocation(patch, i).ToString();
      return false;
    }
    if (!IsInsideFolder(path)) {
      error = patchPath + ": the entry " + path + " names a file outside the folder";
      return false;
    }
    // One path is added per entry, in entry order. Given an empty vector, paths[i] therefore
    // belongs to entry i, which Verify relies on.
    paths.push_back(path);
  }
  return true;
}

bool LoadPatchForFolder(const std::string& path, const std::string& dir, AutoPtr<Patch>& patch,
                        std::vector<std::string>& paths, std::string& error) {
  // EntryPaths is given the dereferenced patch, so it may run only after LoadPatch has succeeded.
  if (!LoadPatch(path, patch, error) || !EntryPaths(path, *patch, paths, error)) return false;
  if (!IsFolder(dir)) {
    error = dir + ": no such folder";
    return false;
  }
  return true;
}

void PrintSummary(const DiffSummary& s) {
  std::printf("    source %u bytes, target %u bytes\n", s.sourceSize, s.targetSize);
  std::printf("    %u blocks: %u copied runs, %u literal runs\n", s.blocks, s.copiedRuns, s.literalRuns);
  std::printf("    copied %llu bytes, literal %llu bytes\n", static_cast<unsigned long long>(s.copiedBytes),
              static_cast<unsigned long long>(s.literalBytes));
}

} // namespace VexPatch
