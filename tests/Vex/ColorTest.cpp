/*
 * Checks colour conversion between RGB and HSL, with hue as a fraction of a full turn, and the
 * packing of a colour with alpha into one 32-bit number. One table of RGB and HSL pairs is used in
 * both directions within a tolerance, while comparisons with EXPECT_EQ pin results down to the
 * last float bit. Random colours then go through both conversions and must come back nearly
 * unchanged.
 */
#include <Vex/Color.h>
#include <Vex/Rand.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Vex;

namespace {

::testing::AssertionResult Near(const V3& actual, const V3& expected, float tolerance = 1e-6f) {
  // A NaN in either vector makes its comparison false, so it counts as not near.
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not near " << expected;
}

struct ColorCase {
  V3 rgb;
  V3 hsl;
};

// Last row traced: max 0.6 and min 0.2 give l = 0.4 and s = 0.4 / 0.8 = 0.5; green is largest, so
// the hue is (2 + (0.4 - 0.2) / 0.4) / 6 = 5/12.
const ColorCase kColors[] = {
    {V3(1, 0, 0), V3(0, 1, 0.5f)},
    {V3(0, 1, 0), V3(1.0f / 3, 1, 0.5f)},
    {V3(0, 0, 1), V3(2.0f / 3, 1, 0.5f)},
    {V3(1, 0, 1), V3(5.0f / 6, 1, 0.5f)},          // red is largest and green < blue: the hue wraps
    {V3(1, 0.5f, 0), V3(1.0f / 12, 1, 0.5f)},
    {V3(0.5f, 0.25f, 0.25f), V3(0, 1.0f / 3, 0.375f)},
    {V3(0.75f, 0.75f, 1), V3(2.0f / 3, 1, 0.875f)},  // light: s = d / (2 - (max + min))
    {V3(0.2f, 0.6f, 0.4f), V3(5.0f / 12, 0.5f, 0.4f)},
};

TEST(ToHSL, ConvertsTheKnownColours) {
  for (const ColorCase& c : kColors) EXPECT_TRUE(Near(ToHSL(c.rgb), c.hsl)) << c.rgb;
  EXPECT_EQ(ToHSL(V3(1, 0, 0)), V3(0, 1, 0.5f));
}

TEST(ToHSL, GreyHasNoHueAndNoSaturation) {
  // Equal channels make max - min zero, and a hue computed from it would be 0 / 0; exact zeros are
  // required instead.
  for (float l : {0.0f, 0.25f, 0.5f, 1.0f}) EXPECT_EQ(ToHSL(V3(l, l, l)), V3(0, 0, l)) << l;
}

TEST(ToRGB, ConvertsTheKnownColours) {
  for (const ColorCase& c : kColors) EXPECT_TRUE(Near(ToRGB(c.hsl), c.rgb)) << c.hsl;
}

TEST(ToRGB, UsesTheNamedFloatConstants) {
  // 1/3, 1/6 and 2/3 as the floats 0.33333334, 0.16666667 and 0.6666667: pure
  // red comes back with a trace of blue.
  EXPECT_EQ(ToRGB(V3(0, 1, 0.5f)), V3(1, 0, 3.57627869e-07f));
  EXPECT_EQ(ToRGB(V3(0.6f, 1, 0.5f)), V3(0, 0.399999976f, 1));
  // Here the largest channel is 0.3 * 1.8 = 0.54 and the smallest 0.06; hue 0.55 is 3.3 sixths, so
  // green is 0.06 + 0.48 * 0.7 = 0.396.
  EXPECT_EQ(ToRGB(V3(0.55f, 0.8f, 0.3f)), V3(0.0600000024f, 0.396000028f, 0.540000021f));
}

TEST(ToRGB, NoSaturationGivesGreyForEveryHue) {
  for (float l : {0.0f, 0.3f, 0.5f, 0.8f, 1.0f})
    for (float h : {0.0f, 0.1f, 0.33333334f, 0.5f, 0.7f, 1.0f}) EXPECT_EQ(ToRGB(V3(h, 0, l)), V3(l, l, l)) << h << " " << l;
}

TEST(ToRGB, HueWrapsAroundOnce) {
  EXPECT_TRUE(Near(ToRGB(V3(-0.25f, 1, 0.5f)), ToRGB(V3(0.75f, 1, 0.5f))));
  EXPECT_TRUE(Near(ToRGB(V3(1.25f, 1, 0.5f)), ToRGB(V3(0.25f, 1, 0.5f))));
}

TEST(ColorConversion, RoundTripsRandomColours) {
  // A fixed seed repeats the same 500 colours in each run.
  SeedRand(3);
  for (int i = 0; i < 500; ++i) {
    const V3 rgb(Rand(), Rand(), Rand());
    const V3 hsl = ToHSL(rgb);
    EXPECT_TRUE(hsl.x >= 0 && hsl.x <= 1 && hsl.y >= 0 && hsl.y <= 1 && hsl.z >= 0 && hsl.z <= 1) << rgb;
    EXPECT_TRUE(Near(ToRGB(hsl), rgb, 1e-5f)) << rgb;
  }
}

struct PackCase {
  V3 rgb;
  float alpha;
  uint packed;
};

// Red is the top byte and alpha the lowest; 0.5 gives floor(127.5) = 0x7F, where rounding to
// nearest would give 0x80.
TEST(V3ToColor32, PacksFlooredChannelsWithoutClamping) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const PackCase cases[] = {
      {V3(1, 0.5f, 0), 1, 0xFF7F00FFu},
      {V3(0, 0, 0), 0, 0x00000000u},
      {V3(1, 1, 1), 1, 0xFFFFFFFFu},
      {V3(0.999f, 0.004f, 0.0039f), 0.5f, 0xFE01007Fu},
      {V3(2, 0, 0), 1, 0xFE0000FFu},         // 510: low 8 bits
      {V3(-0.5f, 0, 0), 1, 0x800000FFu},     // floor(-127.5) = -128
      {V3(inf, nan, 1e10f), 1, 0x000000FFu}, // not representable: 0
  };
  for (const PackCase& c : cases)
    EXPECT_EQ(V3ToColor32(c.rgb, c.alpha), c.packed) << c.rgb << " " << c.alpha << " gives 0x" << std::hex
                                                     << V3ToColor32(c.rgb, c.alpha);
}

} // namespace
