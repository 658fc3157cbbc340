#pragma once

#include <string>
#include <vector>

namespace Vex {

// The services the engine takes from the operating system. Each is a thin,
// synchronous wrapper: failures show as empty or false results, never as
// exceptions or log lines.
namespace OS {

// Machine-wide registry strings. A missing key or value, or a value that
// needs more than the 1024-byte read buffer, reads as "". Writing never
// creates a key; it returns false when the key is missing or the write fails.
std::string GetRegistryString(const std::string& key, const std::string& name);
bool SetRegistryString(const std::string& key, const std::string& name, const std::string& value);

// A modal box with the single OK button and no icon. The line
// "title: text" always goes to standard error as well. Returns the
// platform's result code: 1 for OK; on POSIX systems also 1 without a
// display and 0 when no box could be shown, on Windows 0 or -1 then.
int MessageBox(const std::string& title, const std::string& text);

void ChangeDir(const std::string& path);
void CreateDir(const std::string& path);
std::string GetWorkingDir();
std::string GetDocumentsDir();
std::string GetAppDir();
std::vector<std::string> ListDir(const std::string& path);

// Crash reporting (see Assert.h).
void WriteDump(const std::string& fileName);
void ConfigureSignalHandlers();

} // namespace OS

// Resource sub-folders, relative to the resource path.
extern const std::string kGameDataPath;
extern const std::string kFontPath;
extern const std::string kGeneratedTexturePath;
extern const std::string kMeshPath;
extern const std::string kMusicPath;
extern const std::string kScreenshotPath;
extern const std::string kShaderPath;
extern const std::string kSoundPath;
extern const std::string kTexturePath;

// The per-user data folder, ending in a slash: the documents folder followed
// by "/My Games/Veldra Prototype/". Both folders are created on the first call.
std::string GetUserDataPath();
// Always "./".
std::string GetResourcePath();
// Appends the pieces of text between delimiters to pieces.
void StringSplit(const std::string& text, std::vector<std::string>& pieces, char delimiter);

} // namespace Vex
