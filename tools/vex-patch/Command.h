#pragma once

// vex-patch's commands and what they share: messages in one form, the exit
// statuses, reading files and patches with errors that name the file.

#include <Vex/Array.h>
#include <Vex/AutoPtr.h>
#include <Vex/Diff.h>
#include <Vex/Patch.h>

#include <string>
#include <vector>

namespace VexPatch {

using Arguments = std::vector<std::string>;

// The commands, each given the arguments after its name; each returns the
// exit status.
int Make(const Arguments& args);
int Apply(const Arguments& args);
int Info(const Arguments& args);
int Verify(const Arguments& args);
int DiffFiles(const Arguments& args);
int PatchFile(const Arguments& args);

const int kFailure = 1;
const int kUsage = 2;

// "vex-patch: message" on standard error; returns kFailure.
int Fail(const std::string& message);
// The message and the command's help on standard error; returns kUsage.
int Usage(const std::string& message, const char* help);
// The help on standard output; returns 0.
int Help(const char* help);
// Whether the arguments ask for the command's help (--help or -h).
bool WantsHelp(const Arguments& args);
// Progress for long work, on standard error when it is a terminal.
void Progress(const std::string& text);

bool IsFolder(const std::string& path);
// The absolute, normalised form of path (path itself if it has none).
std::string Absolute(const std::string& path);

// The whole file, or false with a message naming it.
bool ReadFile(const std::string& path, Vex::Array<Vex::uchar>& bytes, std::string& error);
// A patch stream of version 0, or false with a message naming the file.
bool LoadPatch(const std::string& path, Vex::AutoPtr<Vex::Patch>& patch, std::string& error);
// The patch and its entries' paths, to be applied to or checked against the
// folder dir: false with the message when the patch does not load, an entry
// leaves the folder, or dir is no folder.
bool LoadPatchForFolder(const std::string& path, const std::string& dir, Vex::AutoPtr<Vex::Patch>& patch,
                        std::vector<std::string>& paths, std::string& error);

// Whether a path stays inside the folder it is resolved against: relative,
// with no ".." component.
bool IsInsideFolder(const std::string& path);
// Every entry's path, each one checked to stay inside the folder the patch
// is applied to; false with the message when one does not.
bool EntryPaths(const std::string& patchPath, const Vex::Patch& patch, std::vector<std::string>& paths,
                std::string& error);

// The lines that describe a diff's sizes and blocks.
void PrintSummary(const Vex::DiffSummary& summary);

} // namespace VexPatch
