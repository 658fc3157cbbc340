/*
 * Provides scratch folders, a temporary change of working directory and small file helpers. A
 * folder that cannot be created or entered is reported as a test failure, and an empty stored path
 * tells the destructor that there is nothing to undo. The destructors pass error codes so that a
 * failed cleanup does not throw.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace VexTest {

TempDir::TempDir() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "vex-test-" << std::hex << random() << random();
    std::filesystem::path candidate = base / name.str();
    std::error_code error;
    // Returns false for a name that already exists, so a clash leads to another random name, up to
    // 100 tries.
    if (std::filesystem::create_directory(candidate, error)) {
      path = candidate.generic_string();
      return;
    }
  }
  ADD_FAILURE() << "cannot create a temporary folder under " << base;
}

TempDir::~TempDir() {
  std::error_code error;
  if (!path.empty()) std::filesystem::remove_all(path, error);
}

WorkingDirectory::WorkingDirectory(const std::string& folder) {
  std::error_code error;
  // Must be read before the change below, or there would be nothing to return to.
  previous = std::filesystem::current_path(error).string();
  std::filesystem::current_path(folder, error);
  if (error) ADD_FAILURE() << "cannot enter " << folder << ": " << error.message();
}

WorkingDirectory::~WorkingDirectory() {
  std::error_code error;
  if (!previous.empty()) std::filesystem::current_path(previous, error);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) ADD_FAILURE() << "cannot write " << path;
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order, so sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace VexTest
