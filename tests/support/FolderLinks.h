#pragma once

#include <string>

namespace VexTest {

// A symbolic link at link to the folder target (absolute, or relative to the
// link's folder with "/" separators); false when this system makes none. On
// Windows under Wine, whose CreateSymbolicLinkA makes nothing, it is a link
// of Wine's Unix side, which Wine shows as a reparse point.
bool MakeFolderLink(const std::string& target, const std::string& link);
// Removes such a link, never what it leads to.
void RemoveFolderLink(const std::string& link);

} // namespace VexTest
