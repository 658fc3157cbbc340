/*
 * Makes and removes folder links through std::filesystem, using error codes instead of exceptions;
 * a failed removal is ignored.
 */
#include "support/FolderLinks.h"

#include <filesystem>
#include <system_error>

namespace VexTest {

bool MakeFolderLink(const std::string& target, const std::string& link) {
  std::error_code error;
  std::filesystem::create_directory_symlink(target, link, error);
  return !error;
}

void RemoveFolderLink(const std::string& link) {
  std::error_code error;
  std::filesystem::remove(link, error);
}

} // namespace VexTest
