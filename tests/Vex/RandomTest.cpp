/*
 * Pins the exact numbers of the random helpers: the global 15-bit sequence, the separate LCG
 * generators, the stack of current generators and two digit-based functions. SeedRand, Rand15,
 * Rand and RandAngle share one hidden state, so each test that draws from it seeds it first and
 * depends on the order of its draws. An LCG carries its own state and is not disturbed by them.
 * The generator stack is global too, so the test that pushes must pop just as often.
 */
#include <Vex/LCG.h>
#include <Vex/Math.h>
#include <Vex/Rand.h>
#include <Vex/RandomGenerator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace Vex;

namespace {

TEST(Rand15, ReproducesTheWindowsRuntimeSequence) {
  // The first draws of that runtime after srand(1) and srand(0).
  SeedRand(1);
  // The step state * 214013 + 2531011, the one the LCG tests spell out, turns seed 1 into 2745024,
  // and 2745024 >> 16 is 41. Seed 0 gives 2531011, hence 38.
  for (uint expected : {41u, 18467u, 6334u, 26500u, 19169u, 15724u, 11478u, 29358u}) EXPECT_EQ(Rand15(), expected);
  SeedRand(0);
  for (uint expected : {38u, 7719u, 21238u, 2437u}) EXPECT_EQ(Rand15(), expected);
}

TEST(Rand15, StaysWithinFifteenBitsAndReseedsTheSequence) {
  SeedRand(0xDEADBEEFu);
  uint first[100];
  uint highest = 0;
  for (uint& draw : first) {
    draw = Rand15();
    if (draw > highest) highest = draw;
  }
  EXPECT_LE(highest, kRand15Max);
  // A lower bound as well, so that a generator stuck in a small range would not pass.
  EXPECT_GT(highest, 30000u);
  SeedRand(0xDEADBEEFu);
  for (uint draw : first) EXPECT_EQ(Rand15(), draw);
}

TEST(Rand, ScalesTheDrawBy32768) {
  // The next three calls consume the draws 41, 18467 and 6334 in turn; swapping them changes every
  // expected value. Rand(10, 20) comes to about 15.636.
  SeedRand(1);
  EXPECT_EQ(Rand(), 41.0f / 32768);
  EXPECT_EQ(Rand(10, 20), 10 + 10 * (18467.0f / 32768));
  EXPECT_EQ(RandAngle(), (6334.0f / 32768) * 6.2831855f);
  SeedRand(99);
  for (int i = 0; i < 1000; ++i) {
    const float u = Rand();
    // The largest draw gives 32767 / 32768, which a float holds exactly, so 1 is not reached by
    // rounding.
    EXPECT_TRUE(u >= 0 && u < 1) << u;
  }
}

struct LCGCase {
  uint seed;
  uint state;
};

// Five steps collapse into one multiply and add: 675975949 is 214013 to the fifth power modulo
// 2^32. For seed 0xFFFFFFFF, which acts as -1, that leaves 2727824503 - 675975949 = 2051848554.
TEST(LCG, SeedingStepsTheStateFiveTimes) {
  // state = seed * 675975949 + 2727824503 (mod 2^32)
  const LCGCase cases[] = {
      {0, 2727824503u},
      {1, 3403800452u},
      {0x3F800000u, 0x3F800000u * 675975949u + 2727824503u},
      {0xFFFFFFFFu, 2051848554u},
  };
  for (const LCGCase& c : cases) {
    LCG generator(c.seed);
    EXPECT_EQ(generator.state, c.state) << c.seed;
  }
}

TEST(LCG, DrawsReturnTheWholeNewState) {
  std::unique_ptr<RandomGenerator> generator(CreateLCG(0));
  EXPECT_EQ(static_cast<LCG&>(*generator).state, 2727824503u);
  EXPECT_EQ(generator->Next(), 773150046u);
  uint state = 773150046u;
  for (int i = 0; i < 10; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, which the recurrence relies on.
    state = state * 214013u + 2531011u;
    EXPECT_EQ(generator->Next(), state);
  }
}

TEST(LCG, AFloatSeedUsesItsBitPattern) {
  std::unique_ptr<RandomGenerator> fromFloat(CreateLCG(1.0f));
  std::unique_ptr<RandomGenerator> fromBits(CreateLCG(0x3F800000));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fromFloat->Next(), fromBits->Next());
  // The two zeros compare equal as floats but differ in the top bit. An odd multiplier carries
  // that difference through each step, so the draws differ.
  std::unique_ptr<RandomGenerator> negative(CreateLCG(-0.0f));
  std::unique_ptr<RandomGenerator> positive(CreateLCG(0.0f));
  EXPECT_NE(negative->Next(), positive->Next());
  std::unique_ptr<RandomGenerator> negativeInt(CreateLCG(-1));
  EXPECT_EQ(static_cast<LCG&>(*negativeInt).state, 2051848554u);
}

TEST(GeneratorStack, TheTopIsTheCurrentGenerator) {
  EXPECT_EQ(RandomGenerator::GetCurrent(), nullptr);
  std::unique_ptr<RandomGenerator> a(CreateLCG(1)), b(CreateLCG(2));
  a->Push();
  EXPECT_EQ(RandomGenerator::GetCurrent(), a.get());
  b->Push();
  EXPECT_EQ(RandomGenerator::GetCurrent(), b.get());
  // The same generator may be on the stack twice. Popping only uncovers the one below; the
  // unique_ptrs still own both objects.
  a->Push();
  EXPECT_EQ(RandomGenerator::GetCurrent(), a.get());
  RandomGenerator::Pop();
  EXPECT_EQ(RandomGenerator::GetCurrent(), b.get());
  RandomGenerator::Pop();
  RandomGenerator::Pop();
  EXPECT_EQ(RandomGenerator::GetCurrent(), nullptr);
}

struct VanDerCorputCase {
  int n;
  float base;
  float expected;
};

// For example 6 is 110 in base 2 and becomes 0.011, which is 0.375. A negative n gives the negated
// value.
TEST(VanDerCorput, MirrorsTheDigitsBehindThePoint) {
  const VanDerCorputCase cases[] = {
      {0, 2, 0},         {1, 2, 0.5f},       {2, 2, 0.25f},          {3, 2, 0.75f},
      {4, 2, 0.125f},    {5, 2, 0.625f},     {6, 2, 0.375f},         {1, 3, 1.0f / 3},
      {2, 3, 2.0f / 3},  {3, 3, 1.0f / 9},   {10, 10, 0.01f},        {-1, 2, -0.5f},
      {1, 1e30f, 1e-30f},
  };
  for (const VanDerCorputCase& c : cases)
    EXPECT_FLOAT_EQ(VanDerCorput(c.n, c.base), c.expected) << c.n << " base " << c.base;
  // The first 256 in base 2 are the multiples of 1/256, each once.
  bool seen[256] = {};
  for (int n = 0; n < 256; ++n) {
    const float value = VanDerCorput(n, 2) * 256;
    // Eight binary digits fit a float exactly, so multiplying by 256 must give a whole number,
    // with no tolerance needed.
    ASSERT_EQ(value, std::floor(value)) << n;
    ASSERT_FALSE(seen[static_cast<int>(value)]) << n;
    seen[static_cast<int>(value)] = true;
  }
}

struct DecimalCase {
  uint n;
  const char* text;
};

// The digits run a-z, A-Z, 0-9 for 0 to 61. 62 is 0 + 1 * 62, so "ab"; zero has no digits and
// gives an empty string.
TEST(DecimalToString, WritesBase62LowestDigitFirst) {
  const DecimalCase cases[] = {
      {0, ""},        {1, "b"},          {25, "z"},  {26, "A"},
      {61, "9"},      {62, "ab"},        {63, "bb"}, {62 * 62, "aab"},
      {3843, "99"},   {4294967295u, "dmpPQe"},
  };
  for (const DecimalCase& c : cases) EXPECT_EQ(DecimalToString(c.n), c.text) << c.n;
}

} // namespace
