#pragma once

#include <string>
#include <vector>

namespace VexTest {

// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path; }
  // Path() + "/" + relative
  std::string operator/(const std::string& relative) const { return path + "/" + relative; }

private:
  std::string path;
};

// Makes the folder the working directory while the object lives.
class WorkingDirectory {
public:
  explicit WorkingDirectory(const std::string& folder);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
  std::string previous;
};

// Whole-file helpers for fixtures.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The names in a folder, sorted: for checking that no temporary file stays
// behind.
std::vector<std::string> FolderNames(const std::string& folder);

} // namespace VexTest
