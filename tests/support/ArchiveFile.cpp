/*
 * Builds archive images in memory: an 8-byte header of magic and entry count, a table of names
 * with offsets and sizes, then the scrambled contents in the same order.
 */
#include "support/ArchiveFile.h"

#include <Vex/Archive.h>

namespace VexTest {

std::string LittleEndian(unsigned long long value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

std::string ArchiveMagic() { return LittleEndian(Vex::kArchiveMagic, 4); }

std::string Scrambled(const std::string& plain) {
  std::string out(plain);
  // The scramble depends on the position within this string, so it restarts at 0 for each entry.
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) + Vex::ArchiveScramble(i));
  return out;
}

std::string RawArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out = ArchiveMagic() + LittleEndian(entries.size(), 4);
  unsigned long long offset = 8;
  // A table record takes its name plus 13 bytes: a zero, an 8-byte offset and a 4-byte size. A
  // single entry "a" has its contents at 8 + 1 + 13 = 22.
  for (const auto& entry : entries) offset += entry.first.size() + 13;
  for (const auto& entry : entries) {
    out += entry.first + std::string(1, '\0') + LittleEndian(offset, 8) + LittleEndian(entry.second.size(), 4);
    offset += entry.second.size();
  }
  for (const auto& entry : entries) out += Scrambled(entry.second);
  return out;
}

} // namespace VexTest
