/*
 * Builds density fields with the factory functions and checks each node from several sides: its
 * shader text, its value and gradient at a point, its bounding box and its stored bytes. The table
 * from Kinds() ties a factory call to a kind id, an expression and a byte stream, and the printing
 * and storage tests walk through it. Save and LoadField carry trees through memory, while Bytes
 * spells out the expected stream without using the serializer. Hand-written streams then show
 * which trees the loader refuses and how shared nodes are kept shared.
 */
#include <Vex/Density.h>
#include <Vex/Location.h>
#include <Vex/Serializer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <locale>
#include <string>
#include <vector>

using namespace Vex;

namespace {

typedef Reference<Density> Field;
typedef std::vector<PlaneT<float>> Planes;

// Each call makes a new node, so a tree built from S() and T() holds separate objects with ids of
// their own in the stream. The texts kS and kT and the writers Bytes::S and Bytes::T repeat these
// numbers and must change along with them.
Field S() { return DensitySphere(V3(0, 0, 0), 0.25f); }
Field T() { return DensitySphere(V3(1, 0, 0), 1); }
const char* const kS = "(length(p - V3(0,0,0)) - 0.25)";
const char* const kT = "(length(p - V3(1,0,0)) - 1)";

Field UnitSphere() { return DensitySphere(V3(0, 0, 0), 1); }
// The child's box is one unit wide and the copies stand 2 apart. Three copies along x give a bound
// from -0.5 + 0.01 = -0.49 to -0.5 + 3 * 2 - 0.02 = 5.48; y and z have one copy and end at 1.48.
Field Repeated() { return DensitySphere(V3(0, 0, 0), 0.5f)->Repeat(V3(3, 1, 1), V3(0, 0, 0)); }

const float kMax = std::numeric_limits<float>::max();
// The box of a kind that reports no limits. The bounds test compares it as a whole instead of
// corner by corner with a tolerance.
const AABB kInfinite(V3(-kMax, -kMax, -kMax), V3(kMax, kMax, kMax));

void ExpectNear(const V3& actual, const V3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << actual;
}

// The bytes of a stream, spelled out by hand: the version 0 in 4 bytes, then
// object ids, kind ids and counts in the compact form (all below 254 here, so
// one byte each), floats and 32-bit integers as their little-endian bytes.
struct Bytes {
  // The default holds the version only. A list passed in braces replaces it, so a stream written
  // out in full has to begin with the four zero bytes itself.
  std::vector<uchar> bytes{0, 0, 0, 0};

  Bytes& Id(uint id) {
    // From 254 on the compact form is no longer this single byte, so a larger id in a test would
    // describe the wrong stream.
    EXPECT_LT(id, 254u);
    bytes.push_back(static_cast<uchar>(id));
    return *this;
  }
  Bytes& Int(std::int32_t value) {
    std::uint32_t bits = 0;
    // Copies the bit pattern instead of converting the value, so -3 becomes FD FF FF FF in the
    // stream.
    std::memcpy(&bits, &value, 4);
    return Word(bits);
  }
  Bytes& Float(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return Word(bits);
  }
  Bytes& Vector(const V3& v) { return Float(v.x).Float(v.y).Float(v.z); }
  // A new sphere under the object id: kind 16, centre, radius.
  Bytes& Sphere(uint object, const V3& center, float radius) { return Id(object).Id(16).Vector(center).Float(radius); }
  // Byte counterparts of the fields S() and T(): Root(0).S(3).T(4) is the stream of S()->Add(T()),
  // with the root as object 2 and the children numbered in the order they are written.
  Bytes& S(uint object) { return Sphere(object, V3(0, 0, 0), 0.25f); }
  Bytes& T(uint object) { return Sphere(object, V3(1, 0, 0), 1); }
  // A new node under the object id 2 of the kind: the root of a tree.
  static Bytes Root(uint kind) { return Bytes().Id(2).Id(kind); }

private:
  Bytes& Word(std::uint32_t bits) {
    // Shifting puts the low byte first whatever the byte order of the machine. For 0.5f the bits
    // are 3F000000, which gives 00 00 00 3F.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uchar>(bits >> (8 * i)));
    return *this;
  }
};

std::string Hex(const uchar* begin, const uchar* end) {
  std::string text;
  // Room for two digits, the space and the terminating zero.
  char byte[4];
  for (const uchar* b = begin; b != end; ++b) {
    std::snprintf(byte, sizeof(byte), "%02X ", *b);
    text += byte;
  }
  return text;
}
// Comparing texts instead of vectors makes a failed test show both streams in a readable form.
std::string Hex(const std::vector<uchar>& bytes) { return Hex(bytes.data(), bytes.data() + bytes.size()); }

// One node of every kind, with its kind id, its shader expression for "p" and
// the stream it is stored as. Each field has its own value, so that a field
// left out or two fields swapped show in the bytes.
struct KindCase {
  const char* name;
  uint id;
  // A function instead of a finished node, so that each test gets a fresh tree whose reference
  // counts no other test has touched.
  std::function<Field()> make;
  std::string expression;
  Bytes stream;
};

std::vector<KindCase> Kinds() {
  // The distances differ from each other and from the smoothness 2 in the first polyhedron's
  // exponent, 2 * 2 = 4, so a mix-up of planes or fields shows.
  const Planes twoPlanes = {PlaneT<float>(V3(1, 0, 0), 1.0f), PlaneT<float>(V3(0, 1, 0), 2.0f)};
  const Planes threePlanes = {PlaneT<float>(V3(1, 0, 0), 1.0f), PlaneT<float>(V3(0, 1, 0), 2.0f),
                              PlaneT<float>(V3(0, 0, 1), 3.0f)};
  const std::string s = kS, t = kT;
  // The repeat's bound: the child's lower corner (0.5, 1.5, 2.5) plus 0.01,
  // and the lower corner plus period (2, 3, 4) times count (3, 1, 1) less 0.02.
  const V3 low(0.5f + 0.01f, 1.5f + 0.01f, 2.5f + 0.01f), high(6.5f - 0.02f, 4.5f - 0.02f, 6.5f - 0.02f);
  // Several rows expect derived values, not the arguments. The capsule from (1,2,3) to (1,5,7)
  // stores the span (0,3,4), the direction (0,0.6,0.8) and the length 5. Mirror and Cylinder store
  // (0,3,4) normalized, Radial turns 1 and 3 into 1 and the difference 2, and a Repeat carries its
  // bound as a second child, a sharp box. Text and stream can also differ in content: Intersection
  // stores its smoothness but prints a plain maximum.
  return {
      {"Add", 0, [] { return S()->Add(T()); }, "(" + s + " + " + t + ")", Bytes::Root(0).S(3).T(4)},
      {"Box", 1, [] { return DensityBox(V3(1, 2, 3), V3(0.5f, 1.5f, 2.5f), 0.1f); },
       "boxr(p, V3(1,2,3), V3(0.5,1.5,2.5), 0.1)",
       Bytes::Root(1).Vector(V3(1, 2, 3)).Vector(V3(0.5f, 1.5f, 2.5f)).Float(0.1f)},
      {"SharpBox", 2, [] { return DensityBox(V3(1, 2, 3), V3(0.5f, 1.5f, 2.5f), 0); },
       "box(p, V3(1,2,3), V3(0.5,1.5,2.5))", Bytes::Root(2).Vector(V3(1, 2, 3)).Vector(V3(0.5f, 1.5f, 2.5f))},
      {"Capsule", 3, [] { return DensityCapsule(V3(1, 2, 3), V3(1, 5, 7), 0.5f); },
       "capsule(p, V3(1,2,3), V3(0,0.6,0.8), 5, 0.5)",
       Bytes::Root(3).Vector(V3(1, 2, 3)).Vector(V3(0, 3, 4)).Vector(V3(0, 0.6f, 0.8f)).Float(5).Float(0.5f)},
      {"Cylinder", 4, [] { return DensityCylinder(V3(1, 2, 3), V3(0, 3, 4), 1.5f); },
       "cylinder(p, V3(1,2,3), V3(0,0.6,0.8), 1.5)",
       Bytes::Root(4).Vector(V3(1, 2, 3)).Vector(V3(0, 0.6f, 0.8f)).Float(1.5f)},
      {"FractalWorley", 5, [] { return DensityFractalWorley(0.5f, -3, 2); }, "FractalWorley(p, 0.5, -3, 2)",
       Bytes::Root(5).Float(0.5f).Int(-3).Float(2)},
      {"Intersection", 6, [] { return S()->Intersect(T(), 0.5f); }, "max(" + s + ", " + t + ")",
       Bytes::Root(6).S(3).T(4).Float(0.5f)},
      {"Mirror", 7, [] { return S()->Mirror(V3(1, 2, 3), V3(0, 3, 4)); },
       "(length((p + 2.*max(dot(V3(1,2,3) - p, V3(0,0.6,0.8)), 0.)*V3(0,0.6,0.8)) - V3(0,0,0)) - 0.25)",
       Bytes::Root(7).S(3).Vector(V3(1, 2, 3)).Vector(V3(0, 0.6f, 0.8f))},
      // The basis of the axis (0, 0, 1) comes with signed zeros.
      {"MirrorRadial", 8, [] { return S()->MirrorRadial(V3(1, 2, 3), V3(0, 0, 1), 0.25f); },
       "(length(mirrorRadial(p, V3(1,2,3), V3(1,-0,-0), V3(0,1,-0), 0.25) - V3(0,0,0)) - 0.25)",
       Bytes::Root(8).S(3).Vector(V3(1, 2, 3)).Vector(V3(1, -0.0f, -0.0f)).Vector(V3(0, 1, -0.0f)).Float(0.25f)},
      {"Polyhedron", 9, [twoPlanes] { return DensityPolyhedron(twoPlanes, 2); },
       "(pow(min(pow(abs(dot(p, V3(1,0,0)) / 1), 4), 1e30) + min(pow(abs(dot(p, V3(0,1,0)) / 2), 4), 1e30), 0.25) "
       "- 1.)",
       Bytes::Root(9).Id(2).Vector(V3(1, 0, 0)).Float(1).Vector(V3(0, 1, 0)).Float(2).Float(4).Float(0.25f)},
      {"Polyhedron0", 10, [threePlanes] { return DensityPolyhedron(threePlanes, 0); },
       "max(dot(p, V3(1,0,0)) - 1, max(dot(p, V3(0,1,0)) - 2, dot(p, V3(0,0,1)) - 3))",
       Bytes::Root(10).Id(3).Vector(V3(1, 0, 0)).Float(1).Vector(V3(0, 1, 0)).Float(2).Vector(V3(0, 0, 1)).Float(3)},
      {"Radial", 11, [] { return DensityRadial(S(), 1, 3); }, "(length(p) - (1 + 2 * " + s + "))",
       Bytes::Root(11).S(3).Float(1).Float(2)},
      {"Repeat", 12, [] { return DensitySphere(V3(1, 2, 3), 0.5f)->Repeat(V3(3, 1, 1), V3(0, 1, 2)); },
       "max((length((mod(p - V3(0.5,1.5,2.5), V3(2,3,4)) + V3(0.5,1.5,2.5)) - V3(1,2,3)) - 0.5),"
       "box(p, V3(3.495,2.995,4.495), V3(2.985,1.485,1.985)))",
       Bytes::Root(12)
           .Sphere(3, V3(1, 2, 3), 0.5f)
           .Id(4)
           .Id(2)
           .Vector((high + low) / 2.0f)
           .Vector((high - low) / 2.0f)
           .Vector(V3(2, 3, 4))
           .Vector(V3(0.5f, 1.5f, 2.5f))},
      {"Ring", 13, [] { return DensityRing(V3(1, 2, 3), 2, 0.5f); }, "(abs(length(p.xy - V3(1,2,3).xy) - 2) - 0.5)",
       Bytes::Root(13).Vector(V3(1, 2, 3)).Float(2).Float(0.5f)},
      {"Scale", 14, [] { return S()->Scale(V3(2, 3, 4)); }, "(length((p / V3(2,3,4)) - V3(0,0,0)) - 0.25)",
       Bytes::Root(14).S(3).Vector(V3(2, 3, 4))},
      {"Shell", 15, [] { return DensityShell(V3(1, 2, 3), 2, 0.5f); }, "(abs(length(p - V3(1,2,3)) - 2) - 0.5)",
       Bytes::Root(15).Vector(V3(1, 2, 3)).Float(2).Float(0.5f)},
      // Written out byte by byte: 1, 2, 3 and 0.5 as IEEE-754 singles.
      {"Sphere", 16, [] { return DensitySphere(V3(1, 2, 3), 0.5f); }, "(length(p - V3(1,2,3)) - 0.5)",
       Bytes{{0, 0, 0, 0, 0x02, 0x10, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00,
              0x00, 0x3F}}},
      {"Subtract", 17, [] { return S()->Subtract(T(), 0.5f); }, "intersect(" + s + ", -" + t + ", 0.5)",
       Bytes::Root(17).S(3).T(4).Float(0.5f)},
      {"Subtract0", 18, [] { return S()->Subtract(T(), 0); }, "max(" + s + ", -" + t + ")", Bytes::Root(18).S(3).T(4)},
      {"Translate", 19, [] { return S()->Translate(V3(1, 2, 3)); }, "(length((p - V3(1,2,3)) - V3(0,0,0)) - 0.25)",
       Bytes::Root(19).S(3).Vector(V3(1, 2, 3))},
      {"Union", 20, [] { return S()->Union(T(), 0.5f); }, "smoothUnion(" + s + ", " + t + ", 0.5)",
       Bytes::Root(20).S(3).T(4).Float(0.5f)},
      {"Union0", 21, [] { return S()->Union(T(), 0); }, "min(" + s + ", " + t + ")", Bytes::Root(21).S(3).T(4)},
      {"Wedge", 22, [] { return DensityWedge(V3(6, 7, 8), 1, 2, 3, 4, 5); }, "wedge(p, V3(6,7,8), 1, 2, 3, 4, 5)",
       Bytes::Root(22).Vector(V3(6, 7, 8)).Float(1).Float(2).Float(3).Float(4).Float(5)},
      {"Expand", 23, [] { return S()->Expand(V3(1, 2, 3)); }, "(length(expand(p, V3(1,2,3)) - V3(0,0,0)) - 0.25)",
       Bytes::Root(23).S(3).Vector(V3(1, 2, 3))},
      {"ExpandRadial", 24, [] { return S()->ExpandRadial(V3(1, 2, 3), 0.5f); },
       "(length(expandRadial(p, V3(1,2,3), 0.5) - V3(0,0,0)) - 0.25)",
       Bytes::Root(24).S(3).Vector(V3(1, 2, 3)).Float(0.5f)},
      {"Multiply", 25, [] { return S()->Multiply(3); }, "(3 * max(" + s + ", 0.))", Bytes::Root(25).S(3).Float(3)},
      {"PinchAxis", 26, [] { return S()->PinchAxis(V3(1, 2, 3)); },
       "(length(pinchAxis(p, V3(1,2,3)) - V3(0,0,0)) - 0.25)", Bytes::Root(26).S(3).Vector(V3(1, 2, 3))},
      {"PinchY", 27, [] { return S()->PinchY(V3(1, 2, 3)); }, "(length(pinchY(p, V3(1,2,3)) - V3(0,0,0)) - 0.25)",
       Bytes::Root(27).S(3).Vector(V3(1, 2, 3))},
  };
}

// The stream bytes written by a saver (slack included).
Array<uchar> Save(const std::function<void(Serializer&)>& body) {
  LocationMemory out;
  {
    // The inner block ends the saver's life before the data is read, so the returned bytes are
    // those that stand once the saver is done.
    AutoPtr<Serializer> saver(CreateSaver(out, 0));
    body(*saver);
  }
  return out.data;
}

// The reference is taken by value because Serialize works in both directions and needs one it
// could also write to; the caller's own stays as it is.
Array<uchar> SaveField(Field field) {
  return Save([&](Serializer& s) { Serialize(field, s); });
}

// Loads one tree; false (and a null field) when the stream is refused.
bool LoadField(const Array<uchar>& stream, Field& field) {
  // The caller's field is overwritten in either case, so a test can pass one that already holds a
  // node and see it cleared on refusal.
  LocationMemory in(stream);
  return LoadObject(field, in, 0);
}

// Stream writers for hand-made streams.
void Id(Serializer& s, uint id) { Serialize(id, s); }
void Float(Serializer& s, float value) { Serialize(value, s); }
void Vector(Serializer& s, const V3& v) {
  Float(s, v.x);
  Float(s, v.y);
  Float(s, v.z);
}
// A new sphere node under the object id.
void NewSphere(Serializer& s, uint object) {
  // The order matters: an id seen for the first time is followed by the kind and the fields, while
  // an id already known stands alone as a reference to that node.
  Id(s, object);
  Id(s, 16);
  Vector(s, V3(0, 0, 0));
  Float(s, 1);
}

TEST(DensityPrinting, PrintsTheDocumentedExamples) {
  EXPECT_EQ(DensitySphere(V3(0, 0, 0), 0.25f)->ToString(), "(length(p - V3(0,0,0)) - 0.25)");
  EXPECT_EQ(DensitySphere(V3(0, 0, 0), 0.25f)->Union(DensitySphere(V3(1, 0, 0), 1), 0)->ToString(),
            "min((length(p - V3(0,0,0)) - 0.25), (length(p - V3(1,0,0)) - 1))");
}

TEST(DensityPrinting, EveryKindPrintsItsExpression) {
  // The row's name is added to the message because the loop would otherwise not tell which kind
  // failed.
  for (const KindCase& c : Kinds()) EXPECT_EQ(c.make()->ToString(), c.expression) << c.name;
}

// Numbers are printed with six significant digits and switch to an exponent when very large or
// small: 1234567 becomes 1.23457e+06. The text is therefore a rounded form of the stored value.
TEST(DensityPrinting, UsesThePointExpressionAndDefaultNumberFormat) {
  EXPECT_EQ(DensitySphere(V3(0.1f, -2.5f, 1e-7f), 1234567)->ToString("q.xyz"),
            "(length(q.xyz - V3(0.1,-2.5,1e-07)) - 1.23457e+06)");
  // A node that moves the point wraps the expression it was given and hands the result to its
  // child, so the sphere's text contains (x - V3(1,0,0)) where p would stand.
  EXPECT_EQ(DensitySphere(V3(0, 0, 0), 1)->Translate(V3(1, 0, 0))->ToString("x"),
            "(length((x - V3(1,0,0)) - V3(0,0,0)) - 1)");
  // A single plane is its own term, with no maximum around it.
  EXPECT_EQ(DensityPolyhedron({PlaneT<float>(V3(0, 0, 1), 0.5f)}, 0)->ToString(), "dot(p, V3(0,0,1)) - 0.5");
}

// A locale that writes a decimal comma and groups thousands with points.
struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character with the value 3 means groups of three digits, so a stream that took this locale
  // would write 1234 as 1.234 and 0.5 as 0,5.
  std::string do_grouping() const override { return "\3"; }
};

TEST(DensityPrinting, NumbersIgnoreTheGlobalLocale) {
  // Shader code needs a decimal point whatever locale the program runs in.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  const std::string text = DensitySphere(V3(0.5f, 1234, 0), 1234.5f)->ToString();
  // The locale is global to the process, so it is put back before the check; a failure message and
  // the tests that follow then run under the old one.
  std::locale::global(previous);
  EXPECT_EQ(text, "(length(p - V3(0.5,1234,0)) - 1234.5)");
}

TEST(DensityKinds, FactoriesPickTheKindByTheirArguments) {
  struct Case {
    const char* name;
    Field field;
    uint id;
  };
  // The rows sit on both sides of each limit. A box is rounded only with a radius above 1e-6, and
  // at 1e-6 or below, negative values included, it is the sharp kind. Union, subtraction and
  // polyhedron take the hard kind at 0, and the first two below 0 as well. Intersection has a
  // single kind for all the values tried.
  const Case cases[] = {
      {"box radius 1e-6", DensityBox(V3(0, 0, 0), V3(1, 1, 1), 1e-6f), 2},
      {"box radius 2e-6", DensityBox(V3(0, 0, 0), V3(1, 1, 1), 2e-6f), 1},
      {"box radius -1", DensityBox(V3(0, 0, 0), V3(1, 1, 1), -1), 2},
      {"union 0", S()->Union(T(), 0), 21},
      {"union -1", S()->Union(T(), -1), 21},
      {"union 0.1", S()->Union(T(), 0.1f), 20},
      {"subtract 0", S()->Subtract(T(), 0), 18},
      {"subtract -1", S()->Subtract(T(), -1), 18},
      {"subtract 0.1", S()->Subtract(T(), 0.1f), 17},
      {"intersect 0", S()->Intersect(T(), 0), 6},
      {"intersect -1", S()->Intersect(T(), -1), 6},
      {"polyhedron 1", DensityPolyhedron({PlaneT<float>(V3(1, 0, 0), 1.0f)}, 1), 9},
      {"polyhedron 0", DensityPolyhedron({PlaneT<float>(V3(1, 0, 0), 1.0f)}, 0), 10},
      {"repeat bound", Repeated(), 12},
  };
  for (const Case& c : cases) EXPECT_EQ(c.field->GetSerializationID(), c.id) << c.name;
}

TEST(DensityEvaluate, MatchesTheFieldFormulas) {
  const Planes axes = {PlaneT<float>(V3(1, 0, 0), 1.0f), PlaneT<float>(V3(0, 1, 0), 1.0f)};
  // The unequal distances 2 and 4 show that each term is divided by its own plane's distance. At
  // (3,4,0) the ratios are 1.5 and 1, which makes (1.5^4 + 1)^(1/4) - 1 = 0.5691 with smoothness
  // 2.
  const Planes farAxes = {PlaneT<float>(V3(1, 0, 0), 2.0f), PlaneT<float>(V3(0, 1, 0), 4.0f)};
  // A capsule along (0, 0.6, 0.8) from (1, 2, 3) to (1, 5, 7), and a mirror
  // plane through (1, 2, 3) with that normal.
  const Field slanted = DensityCapsule(V3(1, 2, 3), V3(1, 5, 7), 0.5f);
  // The sphere's centre lies 2 units from the plane on the side the normal points to: (1,2,3) + 2
  // * (0,0.6,0.8) = (1,3.2,4.6). Its image is therefore at (1,0.8,1.4), where the field has to
  // reach -0.5 again.
  const Field mirrored = DensitySphere(V3(1, 3.2f, 4.6f), 0.5f)->Mirror(V3(1, 2, 3), V3(0, 3, 4));
  struct Case {
    const char* name;
    Field field;
    V3 p;
    float expected;
  };
  // The logistic function at 4. The smooth union is a weighted mean in which the first operand
  // weighs sigma(k * (y - x)). At the origin the fields are -1 and 0, so with k = 4 the result is
  // -sigma4, a little above the hard minimum of -1.
  const float sigma4 = 1 / (1 + std::exp(-4.0f));
  // Some results are deliberately not distances. The rounded box multiplies its half extents by 1
  // - radius, it does not subtract the radius. Scale leaves the child's value alone: the unit
  // sphere doubled gives 4 / 2 - 1 = 1 at x = 4, where the distance would be 2. Multiply evaluates
  // to -3 inside, although its shader text cuts negative values off at 0. The clamped polyhedron
  // term stops at 1e35 here, while the text says 1e30.
  const Case cases[] = {
      {"add", UnitSphere()->Add(T()), V3(2, 0, 0), 1},
      {"add both non-zero", UnitSphere()->Add(T()), V3(3, 0, 0), 3},
      {"box outside", DensityBox(V3(0, 0, 0), V3(1, 1, 1), 0.5f), V3(2, 0, 0), 1},
      {"box inside", DensityBox(V3(0, 0, 0), V3(1, 1, 1), 0.5f), V3(0, 0, 0), -0.5f},
      // q = (4, 2, 0) - (2, 1, 0.5) * 0.75 = (2.5, 1.25, -0.375).
      {"box shrinks by its radius", DensityBox(V3(1, 2, 3), V3(2, 1, 0.5f), 0.25f), V3(5, 4, 3), 2.5450850f},
      {"sharp box corner", DensityBox(V3(1, 2, 3), V3(2, 1, 0.5f), 0), V3(5, 4, 3), std::sqrt(5.0f)},
      {"sharp box outside", DensityBox(V3(1, 0, 0), V3(1, 1, 1), 0), V3(5, 0, 0), 3},
      {"sharp box inside", DensityBox(V3(0, 0, 0), V3(1, 1, 1), 0), V3(0.5f, 0, 0), 0},
      {"sharp box centre", DensityBox(V3(0, 0, 0), V3(1, 1, 1), 0), V3(0, 0, 0), 0},
      {"sharp box surface", DensityBox(V3(0, 0, 0), V3(1, 1, 1), 0), V3(1, 0.3f, -1), 0},
      {"capsule side", DensityCapsule(V3(0, 0, 0), V3(2, 0, 0), 0.5f), V3(1, 1, 0), 0.5f},
      {"capsule past end", DensityCapsule(V3(0, 0, 0), V3(2, 0, 0), 0.5f), V3(3, 0, 0), 0.5f},
      {"capsule before start", DensityCapsule(V3(0, 0, 0), V3(2, 0, 0), 0.5f), V3(-1, 0, 0), 0.5f},
      {"slanted capsule side", slanted, V3(1, 5.1f, 3.8f), 1.5f},
      {"slanted capsule past end", slanted, V3(1, 6.2f, 8.6f), 1.5f},
      {"slanted capsule before start", slanted, V3(1, 0.8f, 1.4f), 1.5f},
      {"intersection", UnitSphere()->Intersect(T(), 5), V3(2, 0, 0), 1},
      {"mirror reflected", DensitySphere(V3(1, 0, 0), 0.5f)->Mirror(V3(0, 0, 0), V3(2, 0, 0)), V3(-1, 0, 0), -0.5f},
      {"mirror kept side", DensitySphere(V3(1, 0, 0), 0.5f)->Mirror(V3(0, 0, 0), V3(2, 0, 0)), V3(1, 0, 0), -0.5f},
      {"mirror slanted reflected", mirrored, V3(1, 0.8f, 1.4f), -0.5f},
      {"mirror slanted kept side", mirrored, V3(2, 3.2f, 4.6f), 0.5f},
      {"polyhedron", DensityPolyhedron(axes, 1), V3(3, 4, 0), 4},
      {"polyhedron negative ratio", DensityPolyhedron(axes, 1), V3(-2, 0, 0), 1},
      {"polyhedron clamped term", DensityPolyhedron(axes, 20), V3(1e3f, 0, 0), std::pow(1e35f, 1 / 40.0f) - 1},
      {"polyhedron divides by d", DensityPolyhedron(farAxes, 1), V3(3, 4, 0), std::sqrt(1.5f * 1.5f + 1) - 1},
      {"polyhedron exponent 4", DensityPolyhedron(farAxes, 2), V3(3, 4, 0), 0.5691445f},
      {"polyhedron0", DensityPolyhedron(axes, 0), V3(3, 4, 0), 3},
      {"polyhedron0 inside", DensityPolyhedron(farAxes, 0), V3(0, 0, 0), -2},
      {"polyhedron0 third plane largest",
       DensityPolyhedron({axes[0], farAxes[1], PlaneT<float>(V3(0, 0, 1), 3.0f)}, 0), V3(0, 0, 9), 6},
      {"polyhedron0 one plane", DensityPolyhedron({axes[0]}, 0), V3(3, 4, 0), 2},
      {"radial", DensityRadial(UnitSphere(), 1, 3), V3(2, 0, 0), -1},
      {"radial child not 1", DensityRadial(UnitSphere(), 1, 3), V3(3, 0, 0), -2},
      {"repeat copy", Repeated(), V3(4, 0, 0), 0},
      {"repeat between copies", Repeated(), V3(3, 0, 0), 0.5f},
      {"repeat outside bound", Repeated(), V3(8, 0, 0), 8 - 5.48f},
      {"ring ignores z", DensityRing(V3(0, 0, 5), 2, 0.5f), V3(3, 0, -7), 0.5f},
      {"ring off the origin", DensityRing(V3(1, 2, 5), 2, 0.5f), V3(4, 6, -7), 2.5f},
      {"scale not rescaled", UnitSphere()->Scale(V3(2, 2, 2)), V3(4, 0, 0), 1},
      {"scale per axis", UnitSphere()->Scale(V3(2, 3, 4)), V3(4, 3, 8), 2},
      {"shell", DensityShell(V3(0, 0, 0), 2, 0.5f), V3(0, 0, 0), 1.5f},
      {"shell off the origin", DensityShell(V3(1, 2, 3), 2, 0.5f), V3(1, 2, 8), 2.5f},
      {"sphere", DensitySphere(V3(1, 2, 3), 1), V3(1, 2, 6), 2},
      {"subtract smooth", UnitSphere()->Subtract(T(), 4), V3(0, 0, 0), -1 + sigma4},
      // x = 1.5, y = -0.5 - 1.5 = -2: 1.5 - 2 sigma(-1).
      {"subtract smooth outside both", UnitSphere()->Subtract(T(), 0.5f), V3(2.5f, 0, 0), 0.9621172f},
      {"subtract hard", UnitSphere()->Subtract(T(), 0), V3(-0.5f, 0, 0), -0.5f},
      {"subtract hard cut", UnitSphere()->Subtract(T(), 0), V3(0, 0, 0), 0},
      {"translate", UnitSphere()->Translate(V3(3, 0, 0)), V3(3, 0, 0), -1},
      {"translate per axis", UnitSphere()->Translate(V3(1, 2, 3)), V3(1, 2, 5), 1},
      {"union smooth", UnitSphere()->Union(T(), 4), V3(0, 0, 0), -1 + (1 - sigma4)},
      // x = 1, y = sqrt(5) - 1.
      {"union smooth outside both", UnitSphere()->Union(T(), 4), V3(0, 2, 0), 1.0661081f},
      {"union hard", UnitSphere()->Union(T(), 0), V3(0, 0, 0), -1},
      {"expand outside", UnitSphere()->Expand(V3(2, 0, 0)), V3(3, 0, 0), 0},
      {"expand inside", UnitSphere()->Expand(V3(2, 0, 0)), V3(1.5f, 0.5f, 0), -0.5f},
      {"expand per axis", UnitSphere()->Expand(V3(2, 1, 0)), V3(3, 1.5f, 0.5f), std::sqrt(1.5f) - 1},
      {"multiply not clamped", UnitSphere()->Multiply(3), V3(0, 0, 0), -3},
      {"multiply outside", UnitSphere()->Multiply(0.5f), V3(4, 0, 0), 1.5f},
      {"pinch y", UnitSphere()->PinchY(V3(1, 0, 0)), V3(1, 0.5f, 0), 0.687384f},
      // y' = 0.5 e^(0.5^2).
      {"pinch y squares the projection", UnitSphere()->PinchY(V3(0.5f, 0, 0)), V3(1, 0.5f, 0), 0.1883519f},
  };
  // One tolerance serves all rows, so the written-out constants need about five correct decimals.
  for (const Case& c : cases) EXPECT_NEAR(c.field->Evaluate(c.p), c.expected, 2e-5f) << c.name;
}

TEST(DensityEvaluate, SharpBoxIsExactlyZeroInside) {
  // The box spans -1 to 3 in x, 0 to 2 in y and 0.5 to 1.5 in z. Steps of 0.25 are exact in
  // binary, so the loops land on the faces themselves, and the comparison can ask for exactly 0.
  const Field box = DensityBox(V3(1, 1, 1), V3(2, 1, 0.5f), 0);
  for (float x = -1; x <= 3; x += 0.25f)
    for (float z = 0.5f; z <= 1.5f; z += 0.25f) EXPECT_EQ(box->Evaluate(V3(x, 1.5f, z)), 0.0f) << x << " " << z;
  // A repeat never goes below its bound's 0.
  const Field repeat = Repeated();
  // The range stays within the bound, which runs from -0.49 to 5.48. The spheres alone would give
  // -0.5 at their centres 0, 2 and 4; the maximum with the bound's 0 lifts that.
  for (float x = -0.4f; x < 5.4f; x += 0.1f) EXPECT_GE(repeat->Evaluate(V3(x, 0, 0)), 0.0f) << x;
}

TEST(DensityEvaluate, IntersectionKeepsItsSmoothnessButTakesThePlainMaximum) {
  // The two fields differ only in the stored smoothness, so exact equality at each point shows
  // that Evaluate does not use it.
  const Field smooth = UnitSphere()->Intersect(T(), 10);
  const Field plain = UnitSphere()->Intersect(T(), 0);
  for (float x = -2; x <= 3; x += 0.25f) {
    const V3 p(x, 0.3f, 0);
    EXPECT_EQ(smooth->Evaluate(p), std::max(UnitSphere()->Evaluate(p), T()->Evaluate(p))) << x;
    EXPECT_EQ(smooth->Evaluate(p), plain->Evaluate(p)) << x;
  }
  EXPECT_EQ(smooth->ToString(), "max((length(p - V3(0,0,0)) - 1), " + std::string(kT) + ")");
  // The smoothness travels with the stored node.
  const Array<uchar> stream = SaveField(smooth);
  float stored = 0;
  // The smoothness follows the two children: 4 bytes of version, the root's id and kind, then for
  // each sphere an id, a kind and 16 bytes of floats, which puts it at 4 + 2 + 36 = 42.
  std::memcpy(&stored, stream.data + 4 + 1 + 1 + 2 * (1 + 1 + 16), 4);
  EXPECT_EQ(stored, 10.0f);
}

// The factor is a steepness: the larger it is, the closer the blend comes to the plain minimum or
// maximum. Yet 0, at the other end of the scale, selects the hard kind outright. Whoever changes
// the factories has to keep both ends apart.
TEST(DensityEvaluate, SmoothUnionAndSubtractionApproachTheHardOnes) {
  const V3 points[] = {V3(-0.5f, 0.2f, 0), V3(0.5f, 0, 0), V3(1.8f, 0.1f, 0.3f)};
  for (const V3& p : points) {
    EXPECT_NEAR(UnitSphere()->Union(T(), 200)->Evaluate(p), UnitSphere()->Union(T(), 0)->Evaluate(p), 1e-2f) << p;
    EXPECT_NEAR(UnitSphere()->Subtract(T(), 200)->Evaluate(p), UnitSphere()->Subtract(T(), 0)->Evaluate(p), 1e-2f)
        << p;
  }
}

// Outside its centre a sphere's field rises by 1 per unit of length, but the gradient comes back
// with length 2. Code that needs a unit normal has to normalize it, and code that needs the slope
// has to halve it.
TEST(DensityGradient, IsTwiceTheDerivative) {
  ExpectNear(UnitSphere()->Gradient(V3(2, 0, 0)), V3(2, 0, 0), 2e-2f);
  ExpectNear(UnitSphere()->Gradient(V3(0, -3, 0)), V3(0, -2, 0), 2e-2f);
  // The tolerance can be 0 because the sharp box is exactly 0 throughout its inside, which leaves
  // no difference between samples around the centre.
  ExpectNear(DensityBox(V3(0, 0, 0), V3(1, 1, 1), 0)->Gradient(V3(0, 0, 0)), V3(0, 0, 0), 0);
}

TEST(DensityBounds, EveryKindReportsItsBox) {
  struct Case {
    const char* name;
    Field field;
    AABB box;
  };
  const Planes plane = {PlaneT<float>(V3(1, 0, 0), 1.0f)};
  // Off the origin, so that a box that was mirrored, or is centred on the origin on purpose, can
  // be told from the child's own.
  const Field shifted = DensitySphere(V3(2, 0, 0), 1);
  // The boxes are estimates of where the surface can be. A subtraction keeps the first operand's
  // box whatever is cut away, and an intersection takes the overlap: -1 to 1 and 1 to 3 leave the
  // flat box at x = 1. Radial ignores its child and uses its larger radius 3 around the origin.
  // Ring limits z to 2.5 around its centre even though its field does not depend on z, and
  // ExpandRadial grows on all three axes.
  const Case cases[] = {
      {"add", UnitSphere()->Add(shifted), AABB(V3(-1, -1, -1), V3(3, 1, 1))},
      {"union", UnitSphere()->Union(shifted, 1), AABB(V3(-1, -1, -1), V3(3, 1, 1))},
      {"union0", UnitSphere()->Union(shifted, 0), AABB(V3(-1, -1, -1), V3(3, 1, 1))},
      {"intersection", UnitSphere()->Intersect(shifted, 0), AABB(V3(1, -1, -1), V3(1, 1, 1))},
      {"subtract", UnitSphere()->Subtract(shifted, 1), AABB(V3(-1, -1, -1), V3(1, 1, 1))},
      {"subtract0", UnitSphere()->Subtract(shifted, 0), AABB(V3(-1, -1, -1), V3(1, 1, 1))},
      {"box", DensityBox(V3(1, 1, 1), V3(1, 2, 3), 0.5f), AABB(V3(0, -1, -2), V3(2, 3, 4))},
      {"sharp box", DensityBox(V3(1, 1, 1), V3(1, 2, 3), 0), AABB(V3(0, -1, -2), V3(2, 3, 4))},
      {"capsule", DensityCapsule(V3(0, 0, 0), V3(2, -1, 0), 0.5f), AABB(V3(-0.5f, -1.5f, -0.5f), V3(2.5f, 0.5f, 0.5f))},
      {"cylinder", DensityCylinder(V3(0, 0, 0), V3(0, 1, 0), 1), kInfinite},
      {"fractal worley", DensityFractalWorley(1, 2, 3), kInfinite},
      {"polyhedron", DensityPolyhedron(plane, 1), kInfinite},
      {"polyhedron0", DensityPolyhedron(plane, 0), kInfinite},
      {"sphere", DensitySphere(V3(1, 2, 3), 1), AABB(V3(0, 1, 2), V3(2, 3, 4))},
      {"ring", DensityRing(V3(1, 0, 0), 2, 0.5f), AABB(V3(-1.5f, -2.5f, -2.5f), V3(3.5f, 2.5f, 2.5f))},
      {"shell", DensityShell(V3(1, 0, 0), 2, 0.5f), AABB(V3(-1.5f, -2.5f, -2.5f), V3(3.5f, 2.5f, 2.5f))},
      {"radial", DensityRadial(shifted, 1, 3), AABB(V3(-3, -3, -3), V3(3, 3, 3))},
      {"translate", UnitSphere()->Translate(V3(1, 2, 3)), AABB(V3(0, 1, 2), V3(2, 3, 4))},
      {"scale", UnitSphere()->Scale(V3(2, 3, 4)), AABB(V3(-2, -3, -4), V3(2, 3, 4))},
      {"mirror", shifted->Mirror(V3(0, 0, 0), V3(1, 0, 0)), AABB(V3(-3, -1, -1), V3(3, 1, 1))},
      {"mirror radial", shifted->MirrorRadial(V3(0, 0, 0), V3(0, 1, 0), 0.5f), AABB(V3(1, -1, -1), V3(3, 1, 1))},
      {"multiply", shifted->Multiply(2), AABB(V3(1, -1, -1), V3(3, 1, 1))},
      {"pinch axis", shifted->PinchAxis(V3(0, 1, 0)), AABB(V3(1, -1, -1), V3(3, 1, 1))},
      {"pinch y", shifted->PinchY(V3(0, 1, 0)), AABB(V3(1, -1, -1), V3(3, 1, 1))},
      {"repeat", Repeated(), AABB(V3(-0.49f, -0.49f, -0.49f), V3(5.48f, 1.48f, 1.48f))},
      {"expand", UnitSphere()->Expand(V3(1, 0, 0)), AABB(V3(-2, -1, -1), V3(2, 1, 1))},
      {"expand radial", UnitSphere()->ExpandRadial(V3(0, 1, 0), 1), AABB(V3(-2, -2, -2), V3(2, 2, 2))},
  };
  for (const Case& c : cases) {
    const AABB box = c.field->GetAABB();
    // Kinds without limits have to return exactly this box, so the corner comparison is skipped
    // for them.
    if (c.box == kInfinite) {
      EXPECT_EQ(box, kInfinite) << c.name;
      continue;
    }
    ExpectNear(box.lower, c.box.lower, 1e-5f);
    ExpectNear(box.upper, c.box.upper, 1e-5f);
  }
}

TEST(DensityStorage, KindIdsFollowTheTable) {
  // The registry holds the 28 kinds and nothing else.
  EXPECT_EQ(ClassRegistry<Density>::GetCount(), 28u);
  for (uint id = 0; id < 28; ++id) EXPECT_TRUE(ClassRegistry<Density>::IsRegistered(id)) << id;
  for (const KindCase& c : Kinds()) {
    const Field field = c.make();
    EXPECT_EQ(field->GetSerializationID(), c.id) << c.name;
    // The version fills bytes 0 to 3. The root is object 2 because 1 stands for a null reference
    // and 0 is refused.
    const Array<uchar> stream = SaveField(field);
    EXPECT_EQ(stream[4], 2) << c.name;      // the object id of the root
    EXPECT_EQ(stream[5], c.id) << c.name;   // its kind
    // Makes a node from its id alone, without the factory's arguments. It has to report the same
    // id, or a loaded node would be saved again as another kind.
    Reference<Density> made(ClassRegistry<Density>::Create(c.id));
    EXPECT_EQ(made->GetSerializationID(), c.id) << c.name;
  }
}

TEST(DensityStorage, EveryKindSavesToItsExactBytes) {
  for (const KindCase& c : Kinds()) {
    const std::vector<uchar>& expected = c.stream.bytes;
    const Array<uchar> saved = SaveField(c.make());
    // Stops here if the stream is too short, since the pointer arithmetic below would leave the
    // array and the unsigned difference would wrap round to a huge count.
    ASSERT_GT(saved.size, expected.size()) << c.name;
    EXPECT_EQ(Hex(saved.begin(), saved.begin() + expected.size()), Hex(expected)) << c.name;
    EXPECT_EQ(Hex(saved.begin() + expected.size(), saved.end()), Hex(std::vector<uchar>(saved.size - expected.size(), 0)))
        << c.name << ": nothing but slack after the tree";
    // The same bytes read back give the node: its expression, and the bytes
    // again when it is saved.
    Field loaded;
    // Only the tree's own bytes are given, without the slack, so this also shows that the loader
    // needs nothing beyond the last field.
    ASSERT_TRUE(LoadField(Array<uchar>(expected.data(), static_cast<uint>(expected.size())), loaded)) << c.name;
    EXPECT_EQ(loaded->ToString(), c.expression) << c.name;
    // Compares bytes a second time because the text rounds its numbers and leaves some fields out,
    // such as the smoothness of an intersection.
    const Array<uchar> again = SaveField(loaded);
    ASSERT_GT(again.size, expected.size()) << c.name;
    EXPECT_EQ(Hex(again.begin(), again.begin() + expected.size()), Hex(expected)) << c.name;
  }
}

TEST(DensityStorage, EveryKindLoadsBackAsItWasSaved) {
  for (const KindCase& c : Kinds()) {
    const Field original = c.make();
    Field loaded;
    ASSERT_TRUE(LoadField(SaveField(original), loaded)) << c.name;
    ASSERT_TRUE(loaded) << c.name;
    EXPECT_EQ(loaded->GetSerializationID(), c.id) << c.name;
    EXPECT_EQ(loaded->ToString(), c.expression) << c.name;
    // The loader and its table of objects are gone by now, so the field in this test must be the
    // only holder; a higher count would mean a node that is not freed.
    EXPECT_EQ(loaded->GetReferenceCount(), 1) << c.name;
    if (c.id != 22) {  // a wedge has no box
      EXPECT_EQ(loaded->GetAABB(), original->GetAABB()) << c.name;
    }
  }
}

// The order of the fields is the file format. Moving a member or a Serialize call changes the
// bytes, and data stored earlier would be read into the wrong fields.
TEST(DensityStorage, FieldsPassInDeclarationOrder) {
  // A sphere: object id, kind, centre, radius.
  const Array<uchar> sphere = SaveField(DensitySphere(V3(1, 2, 3), 0.5f));
  float values[4];
  // The fields begin at byte 6, after the version, the object id and the kind. Four floats take
  // them to byte 22, where the slack starts.
  std::memcpy(values, sphere.data + 6, sizeof(values));
  EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{1, 2, 3, 0.5f}));
  EXPECT_EQ(sphere[22], 0);  // nothing after the radius

  // A capsule stores its derived fields as well: start, span, direction,
  // length, radius.
  const Array<uchar> capsule = SaveField(DensityCapsule(V3(1, 0, 0), V3(1, 0, 4), 0.5f));
  // Eleven floats: three vectors, the length and the radius. From (1,0,0) to (1,0,4) the span is
  // (0,0,4), the direction (0,0,1) and the length 4.
  float fields[11];
  std::memcpy(fields, capsule.data + 6, sizeof(fields));
  EXPECT_EQ(std::vector<float>(fields, fields + 11), (std::vector<float>{1, 0, 0, 0, 0, 4, 0, 0, 1, 4, 0.5f}));

  // A polyhedron: compact plane count, each plane's normal and distance,
  // then exponent and inverse exponent.
  const Array<uchar> polyhedron = SaveField(DensityPolyhedron({PlaneT<float>(V3(0, 1, 0), 2.0f)}, 2));
  EXPECT_EQ(polyhedron[6], 1);
  float planeFields[6];
  // The count takes one byte at 6, so the floats start at 7 and are not aligned; copying them out
  // avoids reading a float from such an address. Smoothness 2 gives the last two, 4 and 0.25.
  std::memcpy(planeFields, polyhedron.data + 7, sizeof(planeFields));
  EXPECT_EQ(std::vector<float>(planeFields, planeFields + 6), (std::vector<float>{0, 1, 0, 2, 4, 0.25f}));

  // Fractal Worley's second parameter is a 32-bit integer.
  const Array<uchar> worley = SaveField(DensityFractalWorley(0.5f, -3, 2));
  int param2 = 0;
  // The first float fills bytes 6 to 9. Read as a float, the bits of -3 would not be a number,
  // which is why the type matters here.
  std::memcpy(&param2, worley.data + 10, 4);
  EXPECT_EQ(param2, -3);
}

TEST(DensityStorage, ReadingPlanesReplacesTheOnesANodeHad) {
  const Field polyhedron = DensityPolyhedron({PlaneT<float>(V3(1, 0, 0), 1.0f), PlaneT<float>(V3(0, 1, 0), 2.0f)}, 0);
  // The body is that of the node alone, without object id and kind, because the node is passed to
  // Serialize directly. The leading 1 is therefore the number of planes.
  const Array<uchar> body = Save([](Serializer& s) {
    Id(s, 1);
    Vector(s, V3(0, 0, 1));
    Float(s, 0.5f);
  });
  LocationMemory in(body);
  AutoPtr<Serializer> loader(CreateLoader(in));
  Serialize(*polyhedron, *loader);
  EXPECT_TRUE(loader->IsValid());
  // If the loaded plane had been added to the two existing ones, the text would be a nest of
  // max(...) terms.
  EXPECT_EQ(polyhedron->ToString(), "dot(p, V3(0,0,1)) - 0.5");
}

TEST(DensityStorage, ASharedNodeIsWrittenOnceAndLoadsShared) {
  const Field shared = DensitySphere(V3(0, 0, 0), 1);
  const Field tree = shared->Union(shared->Translate(V3(2, 0, 0)), 0);
  const Array<uchar> stream = SaveField(tree);
  // Union0 (2), its a: the sphere (3) in full, its b: Translate (4) whose
  // child is the bare id 3.
  EXPECT_EQ(stream[4], 2);
  EXPECT_EQ(stream[5], 21);
  EXPECT_EQ(stream[6], 3);
  EXPECT_EQ(stream[7], 16);
  // The sphere takes bytes 6 to 23: id, kind and four floats. Translate follows at 24, and the 3
  // at byte 26 has no kind after it, which marks it as a reference to the node already written.
  EXPECT_EQ(stream[24], 4);
  EXPECT_EQ(stream[25], 19);
  EXPECT_EQ(stream[26], 3);

  Field loaded;
  ASSERT_TRUE(LoadField(stream, loaded));
  EXPECT_EQ(loaded->ToString(), tree->ToString());
  // The sphere is held by both parents.
  const Array<uchar> again = SaveField(loaded);
  // Equal bytes prove that the sharing survived. Two separate spheres would print the same text
  // but would be written out twice, with different ids.
  EXPECT_EQ(std::vector<uchar>(again.begin(), again.end()), std::vector<uchar>(stream.begin(), stream.end()));
  Field a, b;
  {
    // Load the pair of references in one stream to reach the shared node.
    const Array<uchar> pair = Save([&](Serializer& s) {
      // Two references to one node, written one after the other: the first brings the sphere in
      // full, the second only its id.
      Field first = shared, second = shared;
      Serialize(first, s);
      Serialize(second, s);
    });
    LocationMemory in(pair);
    AutoPtr<Serializer> loader(CreateLoader(in));
    Serialize(a, *loader);
    Serialize(b, *loader);
    EXPECT_TRUE(loader->IsValid());
  }
  EXPECT_EQ(a.Get(), b.Get());
  // The block has ended, so the loader no longer counts; the two holders are a and b.
  EXPECT_EQ(a->GetReferenceCount(), 2);
}

TEST(DensityStorage, LoadedChildrenCountTheirParents) {
  Field loaded;
  const Field shared = DensitySphere(V3(0, 0, 0), 1);
  // One sphere fills three child slots, two in the Add and one in the Union. If a parent did not
  // count its child, dropping the tree would release the sphere more often than it was counted.
  ASSERT_TRUE(LoadField(SaveField(shared->Add(shared)->Union(shared, 0)), loaded));
  // Dropping the tree must free every node (checked by the leak checker);
  // the counts show that each parent holds its children.
  EXPECT_EQ(loaded->GetReferenceCount(), 1);
  EXPECT_EQ(loaded->ToString(), "min(((length(p - V3(0,0,0)) - 1) + (length(p - V3(0,0,0)) - 1)), "
                                "(length(p - V3(0,0,0)) - 1))");
}

// A binary tree of Add nodes of the given depth whose leaves all refer to one sphere.
void SharedLeaves(Serializer& s, int depth, uint& next, uint& sphere) {
  // Writes 2^depth leaf slots. The first one reached holds the sphere in full and the rest its
  // bare id, so the sphere's use count grows to 2^depth while the stream stays small. The caller
  // starts next at 2, the first id free for an object, and sphere at 0, which means not written
  // yet.
  if (depth == 0) {
    if (sphere == 0) {
      sphere = next++;
      NewSphere(s, sphere);
    } else {
      Id(s, sphere);
    }
    return;
  }
  // The id is taken before the children are written, so parents have lower ids than their children
  // and the root is object 2.
  Id(s, next++);
  Id(s, 0);
  SharedLeaves(s, depth - 1, next, sphere);
  SharedLeaves(s, depth - 1, next, sphere);
}

TEST(DensityStorage, CorruptStreamsAreRefused) {
  struct Case {
    const char* name;
    std::function<void(Serializer&)> write;
  };
  // Each stream breaks one rule and is otherwise well formed up to that point, so a refusal can be
  // traced to that rule. The ids are chosen by hand and must follow the order of writing.
  const Case cases[] = {
      {"unknown kind 28", [](Serializer& s) { Id(s, 2); Id(s, 28); }},
      {"unknown kind 200",
       [](Serializer& s) {
         Id(s, 2);
         Id(s, 200);
         Vector(s, V3(0, 0, 0));
       }},
      {"unknown kind inside a tree",
       [](Serializer& s) {
         Id(s, 2);
         Id(s, 0);
         NewSphere(s, 3);
         Id(s, 4);
         Id(s, 99);
       }},
      {"polyhedron without planes",
       [](Serializer& s) {
         Id(s, 2);
         Id(s, 9);
         // A polyhedron needs at least one plane: with none there is no term to take a maximum of
         // or to add up.
         Id(s, 0);
         Float(s, 2);
         Float(s, 0.5f);
       }},
      {"polyhedron0 without planes",
       [](Serializer& s) {
         Id(s, 2);
         Id(s, 10);
         Id(s, 0);
       }},
      {"more planes than bytes",
       [](Serializer& s) {
         Id(s, 2);
         Id(s, 10);
         // The count promises over two billion planes but a single one follows. It has to be
         // judged against the bytes that are left, not taken as a size to allocate.
         Id(s, 0x7FFFFFFF);
         Vector(s, V3(1, 0, 0));
         Float(s, 1);
       }},
      {"node as its own child",
       [](Serializer& s) {
         Id(s, 2);
         Id(s, 0);
         // Object 2 is still being read when it is named as its own child. Accepting it would make
         // a cycle, in which Evaluate and ToString would not end and the counts would not fall to
         // 0.
         Id(s, 2);
         NewSphere(s, 3);
       }},
      {"node as its own grandchild",
       [](Serializer& s) {
         Id(s, 2);
         Id(s, 20);
         NewSphere(s, 3);
         Id(s, 4);
         Id(s, 19);
         // The same cycle one level down: the Translate under the Union names the Union as its
         // child, so looking at the direct parent alone does not find it.
         Id(s, 2);
         Vector(s, V3(1, 0, 0));
         Float(s, 1);
       }},
      {"repeat bound a sphere",
       [](Serializer& s) {
         Id(s, 2);
         Id(s, 12);
         NewSphere(s, 3);
         // The second child of a Repeat is its bound and has to be a box. A sphere is a valid node
         // by itself, so the kind must be checked, not just whether loading worked.
         NewSphere(s, 4);
         Vector(s, V3(2, 2, 2));
         Vector(s, V3(-1, -1, -1));
       }},
      {"repeat bound null",
       [](Serializer& s) {
         Id(s, 2);
         Id(s, 12);
         NewSphere(s, 3);
         // The id 1 is a null reference, which has no kind to look at; the bound therefore has to
         // be tested for null first.
         Id(s, 1);
         Vector(s, V3(2, 2, 2));
         Vector(s, V3(-1, -1, -1));
       }},
      {"repeat bound its own child sphere",
       [](Serializer& s) {
         Id(s, 2);
         Id(s, 12);
         NewSphere(s, 3);
         // Names the node loaded just before as the bound. It is already known and not read again,
         // so the check must also cover nodes that arrive by reference.
         Id(s, 3);
         Vector(s, V3(2, 2, 2));
         Vector(s, V3(-1, -1, -1));
       }},
      {"use count past 16 bits",
       [](Serializer& s) {
         uint next = 2, sphere = 0;
         // Depth 16 asks for 2^16 = 65536 uses of one sphere, more than a 16-bit count can hold. A
         // count that wrapped round would free the sphere while parents still point to it.
         SharedLeaves(s, 16, next, sphere);
       }},
      {"object id 0", [](Serializer& s) { Id(s, 0); }},
      {"truncated sphere",
       [](Serializer& s) {
         Id(s, 2);
         Id(s, 16);
         Float(s, 1);
       }},
  };
  for (const Case& c : cases) {
    // Starts with a node in place, so the last check shows that a refused stream clears the field
    // and does not leave the old value behind.
    Field loaded = DensitySphere(V3(0, 0, 0), 1);
    const Array<uchar> stream = Save(c.write);
    EXPECT_FALSE(LoadField(stream, loaded)) << c.name;
    EXPECT_FALSE(loaded) << c.name;
  }
}

TEST(DensityStorage, SharedUsesLoadUntilTheCountIsFull) {
  // 2^15 leaf slots on one sphere need one use more than 16 bits hold; a
  // tree one level lower loads.
  const Array<uchar> stream = Save([](Serializer& s) {
    uint next = 2, sphere = 0;
    // Depth 14 gives 2^14 = 16384 uses, half of the 32768 at which the count is full.
    SharedLeaves(s, 14, next, sphere);
  });
  Field loaded;
  ASSERT_TRUE(LoadField(stream, loaded));
  // The unit sphere is 1 at this point and every leaf adds it once, so the sum equals the number
  // of leaves, 16384. A lost or doubled leaf would show at once.
  EXPECT_NEAR(loaded->Evaluate(V3(2, 0, 0)), 16384.0f, 1e-2f);
  const Array<uchar> refused = Save([](Serializer& s) {
    uint next = 2, sphere = 0;
    SharedLeaves(s, 15, next, sphere);
  });
  EXPECT_FALSE(LoadField(refused, loaded));
}

} // namespace
