#include <Vex/IconField.h>

#include <Vex/LCG.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Vex;

namespace {

// Hands out the scripted draws in order, then `rest` for ever, and counts
// what it handed out.
class ScriptedGenerator : public RandomGenerator {
public:
  ScriptedGenerator(std::vector<uint> draws_, uint rest_) : draws(std::move(draws_)), rest(rest_) {}
  uint Next() override {
    const uint draw = taken < draws.size() ? draws[taken] : rest;
    ++taken;
    return draw;
  }
  std::vector<uint> draws;
  uint rest;
  std::size_t taken = 0;
};

// The raw draw whose unit value is u (u a multiple of 2^-24).
uint Raw(double u) { return static_cast<uint>(u * 4294967296.0); }

const uint kNever = 0xFFFFFFFFu; // u just below 1: no step is taken, a wedge is chosen

const V3 kZero(0, 0, 0);

TEST(IconField, UnitDrawsStayBelowOne) {
  const struct {
    uint draw;
    float unit;
  } cases[] = {
      {0, 0.0f},
      {0x80000000u, 0.5f},
      {0x40000000u, 0.25f},
      {0x000000FFu, 0.0f},                           // below 2^-24
      {0x00000100u, 1.0f / 16777216.0f},             // 2^-24
      {0xFFFFFFFFu, 1.0f - 1.0f / 16777216.0f},      // the plain float product would round to 1
      {0xFFFFFF80u, 1.0f - 1.0f / 16777216.0f},
  };
  for (const auto& c : cases) {
    ScriptedGenerator generator({c.draw}, 0);
    const float u = IconField::Unit(generator);
    EXPECT_EQ(u, c.unit) << c.draw;
    EXPECT_LT(u, 1.0f) << c.draw;
  }
}

TEST(IconField, HeadersDefineTheFieldAndTheRectangle) {
  const std::string rectangle = "\n#define ORIGIN V3(-1,-1,0)\n#define DU V3(2,0,0)\n#define DV V3(0,2,0)";
  const struct {
    const char* icon;
    Reference<Density> field;
    std::string header;
  } cases[] = {
      {"bullet", IconField::Bullet(), "#define FIELDFN (length(p - V3(0,0,0)) - 0.25)" + rectangle},
      {"close", IconField::Close(),
       "#define FIELDFN min(capsule(p, V3(-0.5,-0.5,0), V3(0.707107,0.707107,0), 1.41421, 0.1), "
       "capsule(p, V3(0.5,-0.5,0), V3(-0.707107,0.707107,0), 1.41421, 0.1))" +
           rectangle},
      {"expand", IconField::Expand(),
       "#define FIELDFN min(min(min(capsule(p, V3(-0.5,0.5,0), V3(0.707107,-0.707107,0), 0.707107, 0.1), "
       "capsule(p, V3(-0.5,-0.5,0), V3(0.707107,0.707107,0), 0.707107, 0.1)), "
       "capsule(p, V3(0,0.5,0), V3(0.707107,-0.707107,0), 0.707107, 0.1)), "
       "capsule(p, V3(0,-0.5,0), V3(0.707107,0.707107,0), 0.707107, 0.1))" +
           rectangle},
  };
  for (const auto& c : cases) {
    const std::string header = IconField::Header(c.field, IconField::kOrigin, IconField::kDU, IconField::kDV);
    EXPECT_EQ(header, c.header) << c.icon;
    EXPECT_NE(header.back(), '\n') << c.icon;
  }
  // Any rectangle, in six significant digits.
  EXPECT_EQ(IconField::Header(IconField::Bullet(), V3(0.1234567f, -2.5f, 1e-7f), V3(1000000, 0, 0), V3(0, 0.5f, 3)),
            "#define FIELDFN (length(p - V3(0,0,0)) - 0.25)\n#define ORIGIN V3(0.123457,-2.5,1e-07)"
            "\n#define DU V3(1e+06,0,0)\n#define DV V3(0,0.5,3)");
}

TEST(IconField, RandomFieldsRepeatForOneSeedAndDifferAcrossSeeds) {
  std::set<std::string> expressions;
  const int seeds[] = {0, 1, 2, 3, 7, 42, 1000, -1, -12345, 2147483647};
  for (int seed : seeds) {
    std::unique_ptr<RandomGenerator> first(CreateLCG(seed)), second(CreateLCG(seed));
    const std::string expression = IconField::Random(*first)->ToString();
    EXPECT_EQ(IconField::Random(*second)->ToString(), expression) << seed;
    expressions.insert(expression);
  }
  EXPECT_EQ(expressions.size(), sizeof seeds / sizeof seeds[0]);
  // The seed is the int form's: LCG(uint(seed)).
  LCG lcg(static_cast<uint>(-12345));
  std::unique_ptr<RandomGenerator> generator(CreateLCG(-12345));
  EXPECT_EQ(IconField::Random(lcg)->ToString(), IconField::Random(*generator)->ToString());
}

// Each case scripts the draws of a random icon and builds the field they
// must give through the density functions.
struct DrawOrderCase {
  const char* what;
  std::vector<uint> draws;
  Reference<Density> (*expected)();
};

float U(double u) { return static_cast<float>(u); }

// The field of `count` primitives when every draw after n is kNever.
Reference<Density> CutWedges(int count) {
  const float top = 1.0f - 1.0f / 16777216.0f;
  Reference<Density> field = DensitySphere(kZero, 0);
  for (int i = 0; i < count; ++i) field = field->Subtract(DensityWedge(kZero, top, top * 0.15f, top, top * 0.1f, 1), -1);
  return field;
}

const DrawOrderCase kDrawOrderCases[] = {
    {"four primitives of each kind, every step of the first taken, then the final symmetries",
     {
         0,                                                   // n = 0 % 9 + 4 = 4
         Raw(0.125), Raw(0.25),                               // box; its radius
         Raw(0.25), Raw(0.5), Raw(0.75),                      // half extents z, y, x
         Raw(0.125), Raw(0.25), Raw(0.875),                   // centre z, y, x
         Raw(0.25),                                           // union
         Raw(0.0078125), Raw(0.5),                            // multiply, by 0.5 * 0.5 + 0.75
         Raw(0.03125), Raw(0.03125),                          // mirror in x, in y
         Raw(0.03125), 4,                                     // radial mirror, k = 4 % 3 + 2 = 3
         Raw(0.015625),                                       // pinch
         Raw(0.5), Raw(0.375),                                // sphere; its radius
         Raw(0.5), Raw(0.625), Raw(0.75),                     // centre z, y, x
         Raw(0.5),                                            // subtract (from 0.5 on)
         Raw(0.5), Raw(0.5), Raw(0.5), Raw(0.5), Raw(0.5),    // no step taken
         Raw(0.625), Raw(0.5), Raw(0.25),                     // shell; thickness, radius
         Raw(0.125), Raw(0.375), Raw(0.625),                  // centre z, y, x
         Raw(0.125),                                          // union
         Raw(0.5), Raw(0.5), Raw(0.5), Raw(0.5), Raw(0.5),    // no step taken
         Raw(0.875), Raw(0.5), Raw(0.75), Raw(0.25), Raw(0.125), // wedge; w4, w3, w2, w1
         Raw(0.125),                                          // union
         Raw(0.5), Raw(0.5), Raw(0.5), Raw(0.5), Raw(0.5),    // no step taken
         Raw(0.125), Raw(0.25), Raw(0.125), 0,                // mirror x, not y (from 0.25 on), radial k = 2
     },
     [] {
       Reference<Density> field = DensitySphere(kZero, 0);
       const V3 half(0.1f + 0.15f * U(0.75), 0.1f + 0.15f * U(0.5), 0.1f + 0.15f * U(0.25));
       field = field->Union(DensityBox(V3(0.375f, -0.25f, -0.375f), half, U(0.25) * 0.15f + 0.1f), -1);
       field = field->Multiply(0.5f * 0.5f + 0.75f);
       field = field->Mirror(kZero, V3(1, 0, 0))->Mirror(kZero, V3(0, 1, 0));
       field = field->MirrorRadial(kZero, V3(0, 0, 1), 1.0f / 3)->PinchY(V3(1, 0, 0));
       field = field->Subtract(DensitySphere(V3(0.25f, 0.125f, 0), 0.375f * 0.5f), -1);
       field = field->Union(DensityShell(V3(0.125f, -0.125f, -0.375f), 0.25f * 0.5f, 0.5f * 0.1f), -1);
       field = field->Union(DensityWedge(kZero, 0.125f, 0.25f * 0.15f, 0.75f, 0.5f * 0.1f, 1), -1);
       field = field->Mirror(kZero, V3(1, 0, 0));
       return field->MirrorRadial(kZero, V3(0, 0, 1), 0.5f);
     }},
    {"twelve primitives at most: n = 8 % 9 + 4, all of them wedges cut away", {8}, [] { return CutWedges(12); }},
    {"n wraps: 9 % 9 + 4", {9}, [] { return CutWedges(4); }},
};

TEST(IconField, RandomFieldsDrawInTheirOrder) {
  for (const DrawOrderCase& c : kDrawOrderCases) {
    ScriptedGenerator generator(c.draws, kNever);
    const Reference<Density> field = IconField::Random(generator);
    EXPECT_EQ(field->ToString(), c.expected()->ToString()) << c.what;
    // Every scripted draw and no other: after the primitives, the three
    // final tests.
    if (c.draws.size() > 1) {
      EXPECT_EQ(generator.taken, c.draws.size()) << c.what;
    }
  }
  // Without a script past n: each primitive takes its type and its five
  // arguments (a wedge), the combination, and five tests; then three.
  ScriptedGenerator plain({8}, kNever);
  IconField::Random(plain);
  EXPECT_EQ(plain.taken, 1u + 12u * (1 + 4 + 1 + 5) + 3u);
}

TEST(IconField, RandomFieldsStackABoundedNumberOfMirrors) {
  // Every mirror test passes: after kMaxIconMirrors mirrors the rest are
  // skipped, though their draws are still made, and the radial mirrors go on.
  std::vector<uint> draws = {0}; // four primitives
  for (int i = 0; i < 4; ++i) {
    const std::vector<uint> primitive = {Raw(0.5), Raw(0.25), Raw(0.5), Raw(0.5), Raw(0.5), // sphere
                                         Raw(0.25),                                          // union
                                         Raw(0.5),                                           // no multiply
                                         0, 0, 0, 0,                                         // x, y, radial k = 2
                                         Raw(0.5)};                                          // no pinch
    draws.insert(draws.end(), primitive.begin(), primitive.end());
  }
  draws.insert(draws.end(), {0, 0, Raw(0.5)});
  ScriptedGenerator generator(draws, kNever);
  const std::string expression = IconField::Random(generator)->ToString();
  EXPECT_EQ(generator.taken, draws.size());

  Reference<Density> expected = DensitySphere(kZero, 0);
  int mirrors = 0;
  for (int i = 0; i < 4; ++i) {
    expected = expected->Union(DensitySphere(kZero, 0.125f), -1);
    for (const V3& normal : {V3(1, 0, 0), V3(0, 1, 0)})
      if (mirrors < kMaxIconMirrors) {
        expected = expected->Mirror(kZero, normal);
        ++mirrors;
      }
    expected = expected->MirrorRadial(kZero, V3(0, 0, 1), 0.5f);
  }
  EXPECT_EQ(mirrors, kMaxIconMirrors);
  EXPECT_EQ(expression, expected->ToString());
}

TEST(IconField, RandomFieldsOfManySeedsPrintWithinBounds) {
  // 2^kMaxIconMirrors copies of the point in each of at most 13 shapes.
  std::size_t longest = 0;
  for (int seed = 0; seed < 5000; ++seed) {
    std::unique_ptr<RandomGenerator> generator(CreateLCG(seed));
    const std::string expression = IconField::Random(*generator)->ToString();
    longest = std::max(longest, expression.size());
    ASSERT_EQ(expression.find("nan"), std::string::npos) << seed;
    ASSERT_EQ(expression.find("inf"), std::string::npos) << seed;
  }
  EXPECT_LT(longest, std::size_t(13) << (kMaxIconMirrors + 8)) << longest;
}

} // namespace
