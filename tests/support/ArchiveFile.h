#pragma once

#include <string>
#include <utility>
#include <vector>

namespace VexTest {

// The bytes of a resource archive file, laid out entry by entry, for
// fixtures that the engine's writer would never make (odd names, counts).
std::string RawArchive(const std::vector<std::pair<std::string, std::string>>& entries);
// An entry's bytes as stored in the file.
std::string Scrambled(const std::string& plain);
// value as `bytes` little-endian bytes
std::string LittleEndian(unsigned long long value, int bytes);
// The 4 bytes of the archive magic.
std::string ArchiveMagic();

} // namespace VexTest
