/*
 * Checks icons at three levels: which icons share a shader, what values their field functions
 * compute, and what pixels they draw. Draw sends an icon through its own shader and At reads the
 * result from the window. ShaderValues leaves the icon out: it compiles a field into a small test
 * shader and reads the raw numbers from a float texture, to be compared with Evaluate or with a
 * formula. The failure cases run in a child process, since one ends the program and the other
 * waits for a character on standard input.
 */
#include "GraphicsSupport.h"

#include "support/TempDir.h"

#include <Vex/Density.h>
#include <Vex/Hash.h>
#include <Vex/Icon.h>
#include <Vex/IconField.h>
#include <Vex/IconImpl.h>
#include <Vex/ProgramLog.h>
#include <Vex/Shader.h>
#include <Vex/ShaderImpl.h>
#include <Vex/Texture.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

const V3 kZero(0, 0, 0);

// The log lines written since `from`.
std::vector<std::string> LogSince(uint from) {
  std::vector<std::string> lines;
  for (uint i = from; i < ProgramLog::GetEntries(); ++i) lines.push_back(ProgramLog::GetEntry(static_cast<int>(i)));
  return lines;
}

// Warnings and errors among the lines.
std::string Complaints(const std::vector<std::string>& lines) {
  // The counts 10 and 8 are the lengths of the two prefixes with their closing space, so only the
  // start of a line is compared.
  std::string text;
  for (const std::string& line : lines)
    if (line.compare(0, 10, "[Warning] ") == 0 || line.compare(0, 8, "[Error] ") == 0) text += line + "\n";
  return text;
}

// The program an icon's shader linked (0 when its build failed).
uint ProgramOf(Shader* shader) { return static_cast<ShaderImpl*>(shader)->program.Get(); }

class IconTest : public GraphicsTest {
protected:
  // Draws the icon over the square of `size` pixels whose lower left corner
  // is at `corner` (window pixels, y up), over what is there, through its
  // shader with the widget's uniforms.
  static void Draw(Icon& icon, const V2& corner, float size, const V4& colour, float angle = 0, float shadow = 0,
                   float opacity = 1) {
    Shader* shader = icon.GetShader();
    TheRenderer().SetBlendMode(BlendMode::Alpha)->SetShader(shader);
    // Icons with equal headers share one program, and a program keeps its uniforms between draws.
    // All five are therefore set on every draw, or one icon would take over the angle or shadow of
    // another.
    shader->SetFloat("opacity", opacity);
    shader->SetFloat4("baseColor", colour);
    // Grows with the square root of the size: about 8.2 for 48 pixels, 16.8 for 200 and 19.0 for
    // 256.
    shader->SetFloat("varianceMult", std::sqrt(std::sqrt(2.0f) * size));
    shader->SetFloat("angle", angle);
    shader->SetFloat("shadow", shadow);
    TheRenderer().DrawQuad(corner, corner + V2(size, size), 0);
    // Blending goes back to off, as SetUp left it, for whatever the test draws next.
    TheRenderer().SetShaderFF()->SetBlendMode(BlendMode::Disabled);
  }
  // The window pixel showing the field point (x, y) of an icon drawn as
  // above over the square -1 to 1.
  static Rgba At(const V2& corner, float size, float x, float y) {
    // With the corner at (100, 100) and a size of 200, the field point (0.5, 0) is read at pixel
    // (250, 200). Coordinates must stay below 1, because 1 gives the first pixel past the square.
    return Pixel(static_cast<int>(corner.x + (x + 1) / 2 * size), static_cast<int>(corner.y + (y + 1) / 2 * size));
  }

  // The field's values at the centres of an n x n grid over the rectangle,
  // computed by the icon shader library's functions into a float target.
  static std::vector<float> ShaderValues(const Reference<Density>& field, const V3& origin, const V3& du,
                                         const V3& dv, uint n) {
    // The text is the same on every call; the field and its rectangle come in through the header
    // given to CreateShader, which has to supply FIELDFN, ORIGIN, DU and DV. The file lies loose
    // in the game folder's "shaders/", so it must be written before the shader is created.
    WriteFile(GameFolder() + "/shaders/test_field_value.jsl",
              "#include fields.jsl\nin vec2 uv;\nout vec4 fragment_color0;\n"
              "float Field(vec3 p) { return FIELDFN; }\n"
              "void main() { fragment_color0 = vec4(Field(ORIGIN + uv.x * DU + uv.y * DV), 0.0, 0.0, 1.0); }\n");
    std::unique_ptr<ShaderImpl> shader(static_cast<ShaderImpl*>(
        CreateShader("vert_notransform.jsl", "test_field_value.jsl", "", IconField::Header(field, origin, du, dv))));
    std::vector<float> values;
    // An empty result stands for a failed build. Callers must check the size before they index the
    // values.
    if (shader->program.Get() == 0) return values;
    Texture target;
    // A float format is needed because fields go below 0 and above 1, which a target of 8 bits per
    // channel would clamp.
    target.Create(n, n, EasyGL::TextureFormat::RGBA32F, EasyGL::PixelFormat::RGBA, EasyGL::DataFormat::Float,
                  nullptr);
    Texture::GenerateFromShader(target, shader.get(), false, 1.0);
    // Four floats per pixel; n is widened first, so that the product is not computed in 32 bits.
    std::vector<float> rgba(static_cast<std::size_t>(n) * n * 4);
    target.GetData(rgba.data(), EasyGL::PixelFormat::RGBA);
    // Only the red channel holds the field, so every fourth float is kept, row by row: cell (i, j)
    // ends up at index j * n + i.
    for (std::size_t i = 0; i < rgba.size(); i += 4) values.push_back(rgba[i]);
    return values;
  }
  // The point of grid cell (i, j) (row j).
  static V3 GridPoint(const V3& origin, const V3& du, const V3& dv, uint n, uint i, uint j) {
    // The half steps to the middle of the cell, where the fragment shader is run for that pixel.
    // With n = 24 and a side from -1 to 1, cell 0 lies at -0.958 and cell 23 at 0.958.
    return origin + du * ((i + 0.5f) / n) + dv * ((j + 0.5f) / n);
  }
};

// The plane lies at z = 0.1 and not at 0, so a wrong z term in a field function changes the
// values.
const V3 kOrigin(-1, -1, 0.1f);
const V3 kDU(2, 0, 0);
const V3 kDV(0, 2, 0);
// An even count keeps the samples off the lines x = 0 and y = 0; the nearest are about 0.042 away.
const uint kGrid = 24;

// --- Shaders and the shader map

TEST_F(IconTest, IconsWithOneHeaderShareOneShader) {
  const Reference<Density> disc = DensitySphere(kZero, 0.4f);
  std::unique_ptr<Icon> a(CreateIcon(disc, IconField::kOrigin, IconField::kDU, IconField::kDV));
  // Made from a new field with equal values, so sharing has to come from the header and not from
  // the field object.
  std::unique_ptr<Icon> b(CreateIcon(DensitySphere(kZero, 0.4f), IconField::kOrigin, IconField::kDU, IconField::kDV));
  std::unique_ptr<Icon> moved(CreateIcon(disc, V3(-1, -1, 0.5f), IconField::kDU, IconField::kDV));
  std::unique_ptr<Icon> bigger(CreateIcon(DensitySphere(kZero, 0.5f), IconField::kOrigin, IconField::kDU, IconField::kDV));
  std::unique_ptr<Icon> bullet(CreateIcon(IconField::Bullet(), IconField::kOrigin, IconField::kDU, IconField::kDV));
  Shader* shader = a->GetShader();
  ASSERT_NE(shader, nullptr);
  EXPECT_NE(ProgramOf(shader), 0u);
  const struct {
    const char* what;
    Icon* icon;
    bool shared;
  } cases[] = {
      {"the same icon again", a.get(), true},
      {"the same field made again, the same rectangle", b.get(), true},
      {"the same field, another rectangle", moved.get(), false},
      {"another field", bigger.get(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.icon->GetShader() == shader, c.shared) << c.what;
  // An icon built by hand from the bullet's field and the standard rectangle finds the shader of
  // the fixed icon.
  EXPECT_EQ(bullet->GetShader(), Icon::Bullet()->GetShader());
  // The field is shared, not copied.
  EXPECT_EQ(a->GetDensity(), disc);
  // The icons b, bigger and bullet have fields of their own and do not count here. A count of 3
  // after the shaders were built also shows that building them left no further reference to the
  // field.
  EXPECT_EQ(disc->GetReferenceCount(), 3); // disc, a and moved
}

TEST_F(IconTest, TheFixedIconsAreMadeOnceAndShared) {
  const struct {
    const char* name;
    Icon* (*get)();
    Reference<Density> (*field)();
  } cases[] = {{"bullet", &Icon::Bullet, &IconField::Bullet},
               {"close", &Icon::Close, &IconField::Close},
               {"expand", &Icon::Expand, &IconField::Expand}};
  for (const auto& c : cases) {
    Icon* icon = c.get();
    ASSERT_NE(icon, nullptr) << c.name;
    // The second call must return the very same object. The test does not own it, hence the plain
    // pointer here instead of a unique_ptr.
    EXPECT_EQ(c.get(), icon) << c.name;
    // The field is made anew for this comparison, so the header must depend on the field's values
    // and the rectangle alone.
    EXPECT_EQ(static_cast<IconImpl*>(icon)->GetHeader(),
              IconField::Header(c.field(), IconField::kOrigin, IconField::kDU, IconField::kDV))
        << c.name;
    EXPECT_EQ(icon->GetShader(), icon->GetShader()) << c.name;
  }
  EXPECT_NE(Icon::Bullet(), Icon::Close());
  EXPECT_NE(Icon::Close()->GetShader(), Icon::Expand()->GetShader());
}

TEST_F(IconTest, HeadersThatHashAlikeGetShadersOfTheirOwn) {
  // Two radii whose headers have one Hash.
  std::unique_ptr<Icon> small(CreateIcon(DensitySphere(kZero, 0.14009f), IconField::kOrigin, IconField::kDU,
                                         IconField::kDV));
  std::unique_ptr<Icon> large(CreateIcon(DensitySphere(kZero, 0.463021f), IconField::kOrigin, IconField::kDU,
                                         IconField::kDV));
  const std::string a = static_cast<IconImpl*>(small.get())->GetHeader();
  const std::string b = static_cast<IconImpl*>(large.get())->GetHeader();
  ASSERT_NE(a, b);
  // The two assertions check the test's premise: different texts with one hash. The radii were
  // picked for the header's present wording, so a change to how headers are written or hashed
  // stops the test here, and another pair of radii is then needed.
  ASSERT_EQ(Hash(a.data(), static_cast<uint>(a.size())), Hash(b.data(), static_cast<uint>(b.size())));
  Shader* first = small->GetShader();
  Shader* second = large->GetShader();
  EXPECT_NE(first, second);
  // Each draws its own disc: at 0.3 from the middle only the large one.
  const V2 left(100, 100), right(400, 100);
  // The squares cover x from 100 to 300 and from 400 to 600, so neither draw touches the other's
  // pixels.
  Draw(*small, left, 200, V4(1, 1, 1, 1));
  Draw(*large, right, 200, V4(1, 1, 1, 1));
  EXPECT_EQ(At(left, 200, 0.3f, 0), kBlack);
  EXPECT_EQ(At(right, 200, 0.3f, 0), kWhite);
  // And each again finds its own.
  std::unique_ptr<Icon> again(CreateIcon(DensitySphere(kZero, 0.463021f), IconField::kOrigin, IconField::kDU,
                                         IconField::kDV));
  // Both entries exist by now, so the lookup must compare the headers themselves: the hash alone
  // could just as well lead to the first shader.
  EXPECT_EQ(again->GetShader(), second);
}

// How many random icons the compile test builds: VEX_ICON_SEEDS, or 40
// (each build takes about 60 ms on llvmpipe).
int SeedCount() {
  const char* text = std::getenv("VEX_ICON_SEEDS");
  // atoi returns 0 for text that is not a number, so such text gives the default of 40, as do zero
  // and negative counts.
  const int count = text ? std::atoi(text) : 0;
  return count > 0 ? count : 40;
}

TEST_F(IconTest, TheFixedIconsAndRandomIconsOfManySeedsCompileWithACleanLog) {
  // Taken before the first build, so that only lines logged from here on are judged.
  const uint from = ProgramLog::GetEntries();
  for (Icon* icon : {Icon::Bullet(), Icon::Close(), Icon::Expand()}) EXPECT_NE(ProgramOf(icon->GetShader()), 0u);
  const int count = SeedCount();
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    // Small, large and negative seeds.
    const uint spread = static_cast<uint>(i) * 104729u + 1000000007u;
    // The three kinds take turns: i = 0, 1 and 2 give 0, -7919 and 1000209465, then i = 3 gives 3.
    // The large ones are computed unsigned, where an overflow wraps instead of being undefined.
    const int seed = i % 3 == 0 ? i : i % 3 == 1 ? -i * 7919 : static_cast<int>(spread);
    std::unique_ptr<Icon> icon(Icon::Random(seed));
    if (ProgramOf(icon->GetShader()) == 0) {
      ++failed;
      // Does not end the test, so one run names every seed that fails, each with the first 400
      // characters of its header.
      ADD_FAILURE() << "seed " << seed << ": " << static_cast<IconImpl*>(icon.get())->GetHeader().substr(0, 400);
    }
    // Drawn with every uniform the icon widget sets.
    Draw(*icon, V2(10, 10), 64, V4(1, 1, 1, 1), 0.5f, 0.5f);
  }
  EXPECT_EQ(failed, 0);
  // A shader can link and still cause warnings, which the count of failed builds would miss.
  EXPECT_EQ(Complaints(LogSince(from)), "");
}

// --- The field functions against the CPU's Evaluate

struct FieldCase {
  const char* what;
  // A function, so the field is built only when its case runs and each case starts from fields of
  // its own.
  std::function<Reference<Density>()> field;
};

// Every field takes two routes to the same grid points: through its header into a compiled shader,
// and through Evaluate on the CPU. A new kind of field that has both is covered by adding a case
// to the table.
TEST_F(IconTest, TheShaderFieldFunctionsAgreeWithEvaluate) {
  const auto disc = [] { return DensitySphere(V3(0.2f, -0.1f, 0), 0.5f); };
  const auto rounded = [] { return DensityBox(V3(0.1f, 0, 0), V3(0.5f, 0.3f, 0.2f), 0.15f); };
  const auto rod = [] { return DensityCapsule(V3(-0.5f, -0.2f, 0), V3(0.6f, 0.4f, 0.1f), 0.2f); };
  const std::vector<PlaneT<float>> cube = {{V3(1, 0, 0), 0.5f}, {V3(-1, 0, 0), 0.5f}, {V3(0, 1, 0), 0.6f},
                                           {V3(0, -1, 0), 0.6f}, {V3(0, 0, 1), 0.7f}, {V3(0, 0, -1), 0.7f}};
  // The normals have length 1 (0.8 * 0.8 + 0.6 * 0.6 = 1), so a point's value for a plane is a
  // true distance.
  const std::vector<PlaneT<float>> triangle = {
      {V3(0, -1, 0), 0.4f}, {V3(0.8f, 0.6f, 0), 0.3f}, {V3(-0.8f, 0.6f, 0), 0.3f}};
  const FieldCase cases[] = {
      {"sphere", disc},
      {"rounded box: half extents shrunk by 1 - radius", rounded},
      {"sharp box: 0 inside", [] { return DensityBox(V3(0, 0.1f, 0), V3(0.4f, 0.6f, 0.5f), 0); }},
      {"capsule: a direction and a length", rod},
      {"ring", [] { return DensityRing(V3(0.1f, 0.1f, 0), 0.5f, 0.1f); }},
      {"shell", [] { return DensityShell(V3(0, 0, 0.05f), 0.6f, 0.1f); }},
      {"smooth polyhedron", [cube] { return DensityPolyhedron(cube, 2); }},
      {"polyhedron of plane distances", [triangle] { return DensityPolyhedron(triangle, 0); }},
      {"polyhedron of one plane", [] { return DensityPolyhedron({{V3(0.6f, 0.8f, 0), 0.2f}}, 0); }},
      {"sum", [=] { return disc()->Add(rounded()); }},
      {"intersection", [=] { return disc()->Intersect(rounded(), 3); }},
      {"smooth subtraction", [=] { return rounded()->Subtract(disc(), 8); }},
      {"hard subtraction", [=] { return rounded()->Subtract(disc(), 0); }},
      {"smooth union", [=] { return disc()->Union(rod(), 6); }},
      {"hard union", [=] { return disc()->Union(rod(), -1); }},
      {"translation", [=] { return disc()->Translate(V3(0.3f, -0.2f, 0)); }},
      {"scale", [=] { return rounded()->Scale(V3(1.5f, 0.5f, 1)); }},
      {"mirror", [=] { return rod()->Mirror(V3(0.1f, 0, 0), V3(1, 0.5f, 0)); }},
      {"radial", [=] { return DensityRadial(disc(), 0.2f, 0.6f); }},
      {"repeat (above its origin, where fmod and mod agree)",
       [] { return DensitySphere(V3(-0.9f, -0.9f, 0), 0.1f)->Repeat(V3(5, 5, 1), V3(0.1f, 0.1f, 0.1f)); }},
      {"expand", [=] { return disc()->Expand(V3(0.3f, 0.1f, 0)); }},
      {"multiply (of a positive field)", [] { return DensitySphere(V3(3, 0, 0), 0.5f)->Multiply(0.5f); }},
      {"pinch in y", [=] { return rounded()->PinchY(V3(0.5f, 0.2f, 0)); }},
      {"numbers in exponent form, negative distances",
       [] {
         // These numbers reach the shader as text in the header, so exponents and minus signs must
         // come through as valid GLSL. The product 1e6f * 1e-7f is about 0.1.
         return DensitySphere(V3(1e-7f, 0, 0), 0.5f)
             ->Translate(V3(-2e-5f, 1e6f * 1e-7f, 0))
             ->Intersect(DensityPolyhedron({{V3(0, 1, 0), -0.25f}}, 0), 0);
       }},
      {"forty shapes deep",
       [] {
         // Each union wraps the one before, which nests 39 of them in one expression. The centres
         // run from x = -0.9 to 0.855, and the last argument alternates between -1 for odd i, a
         // hard union, and 20 for even i, a smooth one.
         Reference<Density> field = DensitySphere(V3(-0.9f, 0, 0), 0.05f);
         for (int i = 1; i < 40; ++i)
           field = field->Union(DensitySphere(V3(-0.9f + 0.045f * i, 0.3f * std::sin(i * 0.5f), 0), 0.05f),
                                i % 2 ? -1.0f : 20.0f);
         return field;
       }},
  };
  for (const FieldCase& c : cases) {
    const Reference<Density> field = c.field();
    const std::vector<float> values = ShaderValues(field, kOrigin, kDU, kDV, kGrid);
    // Fatal, because the loops below index all 576 values and a failed build returns none.
    ASSERT_EQ(values.size(), kGrid * kGrid) << c.what;
    int wrong = 0;
    for (uint j = 0; j < kGrid; ++j)
      for (uint i = 0; i < kGrid; ++i) {
        const float expected = field->Evaluate(GridPoint(kOrigin, kDU, kDV, kGrid, i, j));
        const float got = values[j * kGrid + i];
        // Written as "not within" so that a NaN counts as wrong, since every comparison with NaN
        // is false. The tolerance has a fixed and a relative part: an expected 1 may be off by
        // 0.0004, an expected 0 by 0.0002. The counter rises for each wrong point, but only the
        // first three are printed.
        if (!(std::fabs(got - expected) <= 2e-4f + 2e-4f * std::fabs(expected)) && wrong++ < 3)
          ADD_FAILURE() << c.what << " at (" << i << ", " << j << "): " << got << ", not " << expected;
      }
    EXPECT_EQ(wrong, 0) << c.what;
  }
}

// The shader-only kinds against what fields.jsl documents for them.
TEST_F(IconTest, TheShaderOnlyFieldFunctionsDoWhatTheyDocument) {
  const float pi = 3.14159265f;
  const struct {
    const char* what;
    Reference<Density> field;
    std::function<float(const V3&)> expected;
  } cases[] = {
      {"cylinder: around the line through the centre along the axis",
       DensityCylinder(V3(0.1f, 0, 0), V3(0, 2, 0), 0.3f),
       [](const V3& p) { return Length(V2(p.x - 0.1f, p.z)) - 0.3f; }},
      {"wedge: the ring piece at 0.6, 0.1 thick, an eighth of a turn either side of +45 degrees",
       DensityWedge(kZero, 0.125f, 0.125f, 0.6f, 0.1f, 1),
       [pi](const V3& p) {
         const float r = Length(V2(p.x, p.y));
         // The angle measured from the wedge's middle, an eighth of a turn (45 degrees) from +x.
         float a = std::atan2(p.y, p.x) - 2 * pi * 0.125f;
         // Wraps the angle to between -pi and pi. Adding 3 pi first keeps fmod's argument
         // positive, as fmod takes the sign of its argument. The lowest angle, -5/4 pi, becomes
         // 7/4 pi and then 3/4 pi, the same direction.
         a = std::fmod(a + 3 * pi, 2 * pi) - pi;
         // The distance to the wedge's nearer side, negative between the sides. The excess angle
         // is held at a quarter turn because the sine falls again after that: straight opposite
         // the middle the excess is 3/4 pi, whose sine is 0.71, while the clamped value gives 1
         // and so the full r.
         const float side = r * std::sin(std::min(std::max(std::fabs(a) - 2 * pi * 0.125f, -pi / 2), pi / 2));
         // The largest of three terms intersects them: the ring's thickness, the sides and the
         // height, which ends at 1 either side of z = 0.
         return std::max(std::max(std::fabs(r - 0.6f) - 0.1f, side), std::fabs(p.z) - 1);
       }},
      {"expand radial: the point moves towards the axis",
       DensitySphere(kZero, 0.2f)->ExpandRadial(V3(0, 0, 3), 0.3f),
       [](const V3& p) {
         const float r = Length(V2(p.x, p.y));
         // The factor that moves a point 0.3 nearer to the axis: r = 0.5 gives 0.4, which puts the
         // point at 0.2. Points closer than 0.3 land on the axis, and the 1e-8 prevents a division
         // by zero there.
         const float k = std::max(r - 0.3f, 0.0f) / std::max(r, 1e-8f);
         return Length(V3(p.x * k, p.y * k, p.z)) - 0.2f;
       }},
      {"pinch axis of a zero vector: the field itself", DensitySphere(V3(0.2f, 0, 0), 0.5f)->PinchAxis(kZero),
       [](const V3& p) { return Length(p - V3(0.2f, 0, 0)) - 0.5f; }},
      {"pinch axis: the component along the vector grows with the distance from the axis",
       DensitySphere(V3(0.2f, 0.1f, 0), 0.5f)->PinchAxis(V3(0.5f, 0, 0)),
       [](const V3& p) {
         // The squared distance from the x axis, along which the pinch vector points. On the axis
         // x stays as it is; at a distance of 1 it is multiplied by exp(0.5), about 1.65.
         const float r2 = p.y * p.y + p.z * p.z;
         return Length(V3(p.x * std::exp(0.5f * r2), p.y, p.z) - V3(0.2f, 0.1f, 0)) - 0.5f;
       }},
      {"radial mirror of a fraction of 0: the field itself",
       DensitySphere(V3(0.5f, 0.2f, 0), 0.3f)->MirrorRadial(kZero, V3(0, 0, 1), 0),
       [](const V3& p) { return Length(p - V3(0.5f, 0.2f, 0)) - 0.3f; }},
  };
  for (const auto& c : cases) {
    const std::vector<float> values = ShaderValues(c.field, kOrigin, kDU, kDV, kGrid);
    ASSERT_EQ(values.size(), kGrid * kGrid) << c.what;
    int wrong = 0;
    for (uint j = 0; j < kGrid; ++j)
      for (uint i = 0; i < kGrid; ++i) {
        const float expected = c.expected(GridPoint(kOrigin, kDU, kDV, kGrid, i, j));
        const float got = values[j * kGrid + i];
        // As in the comparison with Evaluate, NaN counts as wrong and three points at most are
        // printed; the tolerance is wider here.
        if (!(std::fabs(got - expected) <= 5e-4f + 5e-4f * std::fabs(expected)) && wrong++ < 3)
          ADD_FAILURE() << c.what << " at (" << i << ", " << j << "): " << got << ", not " << expected;
      }
    EXPECT_EQ(wrong, 0) << c.what;
  }

  // A radial mirror of a quarter: the field turned by a quarter turn about
  // the axis, and mirrored about the sector's middle, is the same; away from
  // the disc's images it is the disc's own value somewhere.
  const Reference<Density> disc = DensitySphere(V3(0.5f, 0.2f, 0), 0.15f);
  const std::vector<float> folded = ShaderValues(disc->MirrorRadial(kZero, V3(0, 0, 1), 0.25f), kOrigin, kDU, kDV, kGrid);
  ASSERT_EQ(folded.size(), kGrid * kGrid);
  int asymmetric = 0, inside = 0;
  for (uint j = 0; j < kGrid; ++j)
    for (uint i = 0; i < kGrid; ++i) {
      const float value = folded[j * kGrid + i];
      // The cell in row i and column 23 - j, a quarter turn away: cell (20, 3) is compared with
      // cell (20, 20). The turn takes cell centres exactly onto cell centres, since the grid is
      // square and centred on the axis, so nothing has to be interpolated.
      const float turned = folded[i * kGrid + (kGrid - 1 - j)]; // (x, y) -> (-y, x)
      if (std::fabs(value - turned) > 1e-3f) ++asymmetric;
      if (value < 0) ++inside;
    }
  EXPECT_EQ(asymmetric, 0);
  // A field that is the same everywhere would pass the symmetry check, so some cells must lie
  // inside the disc's images.
  EXPECT_GT(inside, 0);

  // Fractal cellular noise: finite, varied, negative near its points.
  const std::vector<float> noise = ShaderValues(DensityFractalWorley(2, 3, 0.5f), kOrigin, kDU, kDV, kGrid);
  ASSERT_EQ(noise.size(), kGrid * kGrid);
  // Dereferencing the two results needs a range that is not empty, which the size check above
  // ensures.
  const auto [low, high] = std::minmax_element(noise.begin(), noise.end());
  EXPECT_TRUE(std::isfinite(*low) && std::isfinite(*high));
  EXPECT_GE(*low, -0.5f);
  // With the check after it, this demands values on both sides of 0, which a constant field cannot
  // give.
  EXPECT_LT(*low, 0);
  EXPECT_GT(*high, 0);
}

// --- Pixels

TEST_F(IconTest, TheBulletAndTheCloseIconDrawTheirShapesAtAnySize) {
  const struct {
    const char* what;
    Icon* icon;
    float x, y;
    bool covered;
  } points[] = {
      {"bullet: the middle", Icon::Bullet(), 0, 0, true},
      {"bullet: inside its radius", Icon::Bullet(), 0.15f, -0.12f, true},
      {"bullet: outside its radius", Icon::Bullet(), 0.35f, 0, false},
      {"bullet: a corner", Icon::Bullet(), -0.9f, 0.9f, false},
      {"close: the middle", Icon::Close(), 0, 0, true},
      {"close: along one arm", Icon::Close(), 0.4f, 0.4f, true},
      {"close: along the other arm", Icon::Close(), -0.4f, 0.4f, true},
      {"close: between the arms", Icon::Close(), 0.45f, 0, false},
      {"close: past an arm's end", Icon::Close(), 0.75f, 0.75f, false},
  };
  for (float size : {48.0f, 256.0f}) {
    // The second, larger pair is drawn over the same corners, so the first must be wiped before
    // the pixels are read.
    TheRenderer().Clear(V4(0, 0, 0, 1));
    // The larger bullet ends at x = 276, short of the close icon's square at 320.
    const V2 bullet(20, 20), close(320, 20);
    Draw(*Icon::Bullet(), bullet, size, V4(0, 1, 0, 1));
    Draw(*Icon::Close(), close, size, V4(0, 1, 0, 1));
    for (const auto& p : points) {
      // The fixed icons are single shared objects, so comparing pointers is enough to pick the
      // square.
      const Rgba pixel = At(p.icon == Icon::Bullet() ? bullet : close, size, p.x, p.y);
      // Compared exactly, without Near, so the points must keep clear of the softened edges. At 48
      // pixels one pixel is about 0.042 wide in the field, at 256 about 0.008.
      EXPECT_EQ(pixel, p.covered ? kGreen : kBlack) << p.what << " at " << size << " pixels";
    }
  }
}

TEST_F(IconTest, TheUniformsTurnShadeAndFadeTheIcon) {
  // A disc to the right of the middle (+u).
  std::unique_ptr<Icon> disc(CreateIcon(DensitySphere(V3(0.5f, 0, 0), 0.3f), IconField::kOrigin, IconField::kDU,
                                        IconField::kDV));
  const V2 corner(100, 100);
  const float size = 200;
  // The two shadow points, (0.75, 0.25) and (0.25, -0.25), are both 0.354 from the disc's centre
  // at (0.5, 0), just outside its radius of 0.3. They differ only in their side, so together they
  // fix the direction of the shadow. These cases use a white background, since a dark shadow would
  // not show on black.
  const struct {
    const char* what;
    float angle, shadow, opacity, alpha;
    V3 background;
    float x, y;
    Rgba expected;
  } cases[] = {
      {"unturned: the disc on +u", 0, 0, 1, 1, V3(0, 0, 0), 0.5f, 0, kWhite},
      {"unturned: nothing on +v", 0, 0, 1, 1, V3(0, 0, 0), 0, 0.5f, kBlack},
      {"a quarter turn: from +u to +v", 1.5707964f, 0, 1, 1, V3(0, 0, 0), 0, 0.5f, kWhite},
      {"a quarter turn: gone from +u", 1.5707964f, 0, 1, 1, V3(0, 0, 0), 0.5f, 0, kBlack},
      {"half the opacity", 0, 0, 0.5f, 1, V3(0, 0, 0), 0.5f, 0, {128, 128, 128, 255}},
      {"half the colour's alpha", 0, 0, 1, 0.5f, V3(0, 0, 0), 0.5f, 0, {128, 128, 128, 255}},
      {"no shadow beside the disc", 0, 0, 1, 1, V3(1, 1, 1), 0.75f, 0.25f, kWhite},
      {"the shadow falls towards +u and +v", 0, 1, 1, 1, V3(1, 1, 1), 0.75f, 0.25f, kBlack},
      {"and not the other way", 0, 1, 1, 1, V3(1, 1, 1), 0.25f, -0.25f, kWhite},
  };
  for (const auto& c : cases) {
    TheRenderer().Clear(V4(c.background.x, c.background.y, c.background.z, 1));
    Draw(*disc, corner, size, V4(1, 1, 1, c.alpha), c.angle, c.shadow, c.opacity);
    // The colour; the window's alpha channel takes the blend too.
    Rgba pixel = At(corner, size, c.x, c.y);
    // Set to the alpha of the expected colours, so that Near judges red, green and blue only. Its
    // tolerance of 3 allows for rounding: half of 255 is 127.5, and 128 is expected.
    pixel.a = 255;
    EXPECT_TRUE(Near(pixel, c.expected, 3)) << c.what << ": " << pixel;
  }
}

// --- Failures, in the probe

TEST(IconFailures, AFailedBuildIsLoggedAndKept) {
  if (!HasDisplay()) GTEST_SKIP() << "no display";
  // A radius that is not a number prints as "nan", which does not compile.
  const ChildResult run = RunGraphicsProbeWithInput({"icon-failed-build"}, "xy");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(HasLine(run.out, "[Error] Failed to compile fragment shader.")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "[Error] Failed to create shader <vert_ui.jsl, frag_ui_icon.jsl>")) << run.out;
  // Program 0 marks the failed build. The failed shader is remembered like a good one: the same
  // icon gets it back, and so does another icon with an equal header.
  EXPECT_TRUE(HasLine(run.out, "program 0, kept, shared")) << run.out;
  // One build, one character read.
  EXPECT_TRUE(HasLine(run.out, "left on input <y>")) << run.out;
}

TEST(IconFailures, ANullFieldStopsTheProgramWhenTheShaderIsBuilt) {
  if (!HasDisplay()) GTEST_SKIP() << "no display";
  // The action, then the file, line and statement that the probe's report must name. The line
  // number is part of the match, so an edit that moves the assertion in Reference needs a new
  // number here.
  const InvariantCase cases[] = {
      {"icon-null-field", "src/engine/Vex/Reference", "89", "!\"Attempt to access null reference\""},
  };
  ExpectGraphicsInvariantReports(cases);
}

} // namespace
