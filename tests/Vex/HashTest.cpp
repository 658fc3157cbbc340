/*
 * Pins the hash to exact 32-bit values and to the bytes alone.
 */
#include <Vex/Hash.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct HashCase {
  std::string bytes;
  Vex::uint expected;
};

TEST(Hash, MatchesFnv1OverSignedBytes) {
  // The zero byte leaves the multiplied basis, 0x050C5D1F; 'a' (0x61) turns its low byte into
  // 0x7E, while 0xFF, sign-extended, flips all 32 bits.
  const HashCase cases[] = {
      {"", 0x811C9DC5u},
      {"abc", 0x439C2F4Bu},
      {std::string(1, '\xFF'), 0xFAF3A2E0u},  // an unsigned byte would give 0x050C5DE0
      {std::string(1, '\0'), 0x050C5D1Fu},
      {"a", 0x050C5D7Eu},
  };
  for (const HashCase& c : cases)
    EXPECT_EQ(Vex::Hash(c.bytes.data(), static_cast<Vex::uint>(c.bytes.size())), c.expected) << "bytes: " << c.bytes;
}

TEST(Hash, DependsOnlyOnTheBytesNotTheirAddress) {
  const char first[] = "xxwindowxx";
  const char second[] = "window";
  EXPECT_EQ(Vex::Hash(first + 2, 6), Vex::Hash(second, 6));
}

} // namespace
