// What confined folders and file replacement share on every platform: the
// plain relative paths they accept and the names of their temporary files.
// The folders themselves are in Platform/<platform>/ConfinedFolder.cpp.

#include <Vex/ConfinedFolder.h>

#include <Vex/Platform/Platform.h>

#include <cstring>

namespace Vex {

bool ConfinedFolder::IsPlainRelativePath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  if (std::strchr(Platform::kPathSeparators, path[0]) || std::strchr(Platform::kPathSeparators, path.back()))
    return false;
  // "C:..." names a drive's folder, never one below this one.
  if (path.size() >= 2 && path[1] == ':' && std::strchr(Platform::kPathSeparators, '\\')) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(Platform::kPathSeparators, start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

ConfinedFolder::LockResult ConfinedFolder::TryLock(std::string& error) { return Acquire(false, error); }

ConfinedFolder::LockResult ConfinedFolder::Lock(std::string& error) { return Acquire(true, error); }

namespace Platform {

std::string TemporaryNameFor(const std::string& name, unsigned long process, unsigned n) {
  return "." + name.substr(0, 64) + ".vex-" + std::to_string(process) + "-" + std::to_string(n);
}

bool IsTemporaryNameFor(const std::string& candidate, const std::string& name) {
  const std::string base = "." + name.substr(0, 64) + ".vex-";
  if (candidate.compare(0, base.size(), base) != 0) return false;
  const std::string rest = candidate.substr(base.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size()) return false;
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (i != dash && (rest[i] < '0' || rest[i] > '9')) return false;
  return true;
}

} // namespace Platform
} // namespace Vex
