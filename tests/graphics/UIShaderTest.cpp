/*
 * Checks the interface's fragment programs by rendering with them and reading pixels back. A table
 * gives a program's uniforms and two probe points, and one loop walks it: build the program,
 * compare the driver's uniform list with the table, draw a quad over grey, probe it. SetAll
 * supplies the uniform values, choosing a setter by GLSL type. The program log is scanned after
 * the last SetAll, starting at the entry count taken first, so a warning raised in between fails
 * the test. A second test samples the colour wheel at points given in wheel coordinates.
 */
#include "GraphicsSupport.h"

#include <Vex/GL.h>
#include <Vex/Icon.h>
#include <Vex/ProgramLog.h>
#include <Vex/Shader.h>
#include <Vex/ShaderImpl.h>
#include <Vex/Texture.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

// What the interface's widgets set on each program, as GLSL types: the
// programs must have exactly these uniforms (and WVP), all of them active,
// so that setting them logs nothing.
struct Uniform {
  const char* name;
  GLenum type;
};
struct UIProgram {
  const char* fragment;
  std::vector<Uniform> uniforms;
  V2 drawn, blank; // uv points that the program's default look covers / leaves alone
};

// The table is built on the first call and then shared. The order of a row's uniforms is free,
// because Expected turns the list into a map; for the same reason a name entered twice would
// collapse into one entry with the later type.
const std::vector<UIProgram>& Programs() {
  static const std::vector<UIProgram> programs = {
      {"frag_ui_arrow.jsl", {{"baseColor", GL_FLOAT_VEC3}, {"direction", GL_FLOAT_VEC2}, {"opacity", GL_FLOAT}},
       V2(0.6f, 0.5f), V2(0.1f, 0.1f)},
      {"frag_ui_slider.jsl",
       {{"baseColor", GL_FLOAT_VEC3}, {"completion", GL_FLOAT}, {"dim", GL_INT}, {"opacity", GL_FLOAT}},
       V2(0.25f, 0.5f), V2(0.25f, 0.95f)},
      {"frag_ui_box.jsl", {{"frame", GL_FLOAT_VEC2}, {"baseColor", GL_FLOAT_VEC3}, {"opacity", GL_FLOAT}},
       V2(0.5f, 0.5f), V2(0.001f, 0.001f)},
      {"frag_ui_colorpickerpuck.jsl", {{"baseAlpha", GL_FLOAT}, {"color", GL_FLOAT_VEC3}}, V2(0.5f, 0.5f),
       V2(0.02f, 0.02f)},
      {"frag_ui_colorpicker.jsl", {{"baseAlpha", GL_FLOAT}, {"hsl", GL_FLOAT_VEC3}}, V2(0.21f, 0.5f),
       V2(0.5f + 0.325f, 0.5f)},
      {"frag_ui_divider.jsl", {{"baseColor", GL_FLOAT_VEC3}, {"opacity", GL_FLOAT}}, V2(0.5f, 0.5f),
       V2(0.5f, 0.02f)},
      {"frag_ui_gauge.jsl",
       {{"baseColor", GL_FLOAT_VEC3},
        {"radius", GL_FLOAT},
        {"thickness", GL_FLOAT},
        {"value", GL_FLOAT},
        {"opacity", GL_FLOAT}},
       V2(0.5f + 0.4f, 0.5f), V2(0.5f, 0.5f)},
      {"frag_ui_image.jsl",
       {{"opacity", GL_FLOAT}, {"frame", GL_FLOAT_VEC2}, {"baseColor", GL_FLOAT_VEC3}, {"image", GL_SAMPLER_2D}},
       V2(0.5f, 0.5f), V2(0.001f, 0.001f)},
      {"frag_ui_outline.jsl", {{"baseColor", GL_FLOAT_VEC3}, {"opacity", GL_FLOAT}, {"frame", GL_FLOAT_VEC2}},
       V2(0.5f, 0.005f), V2(0.5f, 0.5f)},
      {"frag_ui_panel.jsl", {{"baseColor", GL_FLOAT_VEC3}, {"frame", GL_FLOAT_VEC2}, {"opacity", GL_FLOAT}},
       V2(0.5f, 0.5f), V2(0.001f, 0.001f)},
      {"frag_ui_sliderpuck.jsl", {{"opacity", GL_FLOAT}}, V2(0.5f, 0.5f), V2(0.02f, 0.02f)},
      {"frag_ui_shadow.jsl", {{"shadowSize", GL_FLOAT}, {"frame", GL_FLOAT_VEC2}, {"opacity", GL_FLOAT}},
       V2(0.5f, 0.5f), V2(0.001f, 0.001f)},
      {"frag_ui_targetbox.jsl", {{"baseColor", GL_FLOAT_VEC3}, {"opacity", GL_FLOAT}, {"frame", GL_FLOAT_VEC2}},
       V2(0.005f, 0.005f), V2(0.5f, 0.5f)},
  };
  return programs;
}

// Here baseColor is a vec4, while the programs in the table take it as a vec3. SetAll copes with
// both because it goes by the listed type and not by the name.
const std::vector<Uniform> kIconUniforms = {{"opacity", GL_FLOAT},
                                            {"baseColor", GL_FLOAT_VEC4},
                                            {"varianceMult", GL_FLOAT},
                                            {"angle", GL_FLOAT},
                                            {"shadow", GL_FLOAT}};

// The program's active uniforms by name, with their types.
std::map<std::string, GLenum> ActiveUniforms(GLuint program) {
  std::map<std::string, GLenum> uniforms;
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    // GL cuts a name that does not fit the buffer, so a uniform of 128 characters or more would
    // come back shortened and fail to match the table.
    char name[128];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
    // The length GL returns leaves out the terminating null, so the string is built from exactly
    // the characters of the name.
    uniforms[std::string(name, static_cast<std::size_t>(length))] = type;
  }
  return uniforms;
}

std::map<std::string, GLenum> Expected(const std::vector<Uniform>& list) {
  // WVP is added here so that the rows need not repeat it. A program in which the linker drops WVP
  // as unused would then fail the comparison.
  std::map<std::string, GLenum> uniforms = {{"WVP", GL_FLOAT_MAT4}};
  for (const Uniform& u : list) uniforms[u.name] = u.type;
  return uniforms;
}

// A white 2 x 2 texture.
class WhiteImage {
public:
  WhiteImage() {
    // 2 x 2 pixels of 4 channels make the 16 bytes.
    const uchar white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    texture.Create(2, 2, EasyGL::TextureFormat::RGBA8, EasyGL::PixelFormat::RGBA, EasyGL::DataFormat::UnsignedByte,
                   white);
  }
  Texture texture;
};

class UIShaderTest : public GraphicsTest {
protected:
  // Sets each uniform through the setter of its type, with a value that
  // shows the program's look: a light colour, full opacity.
  static void SetAll(Shader& shader, const std::vector<Uniform>& uniforms, const V2& frame, const Texture& image) {
    for (const Uniform& u : uniforms) {
      const std::string name = u.name;
      switch (u.type) {
      case GL_FLOAT:
        // The names with a value of their own are sizes or fractions for which 1 would not suit
        // the probe points. Opacity and the other floats fall through to 1.
        shader.SetFloat(name, name == "shadowSize" ? 20.0f : name == "radius" ? 0.8f
                                                      : name == "thickness" ? 0.2f
                                                      : name == "value" ? 0.5f
                                                      : name == "completion" ? 0.5f
                                                                             : 1.0f);
        break;
      case GL_FLOAT_VEC2:
        // Besides frame, the one vec2 in the tables is direction, which gets (1, 0) and so points
        // along x.
        shader.SetFloat2(name, name == "frame" ? frame : V2(1, 0));
        break;
      case GL_FLOAT_VEC3:
        shader.SetFloat3(name, name == "hsl" ? V3(0.3f, 1, 0.5f) : V3(0.9f, 0.6f, 0.3f));
        break;
      case GL_FLOAT_VEC4:
        shader.SetFloat4(name, V4(0.9f, 0.6f, 0.3f, 1));
        break;
      case GL_INT:
        shader.SetInt(name, 0);
        break;
      case GL_SAMPLER_2D:
        shader.SetTexture(name, image, 0);
        break;
      default:
        // A type added to a table without a case here is reported as a failure; skipped silently,
        // its uniform would keep its old value and the log would show nothing.
        ADD_FAILURE() << "no setter for " << name;
      }
    }
  }
};

TEST_F(UIShaderTest, EveryInterfaceProgramTakesExactlyTheUniformsItsWidgetSets) {
  // Entries logged before this point, by other tests for instance, are left out of the final scan.
  const uint from = ProgramLog::GetEntries();
  WhiteImage image;
  const V2 corner(100, 100), frame(200, 120);
  for (const UIProgram& p : Programs()) {
    // The cast to the implementation gives access to the GL program handle. The shader is
    // destroyed at the end of each pass, which is why the fixed-function shader is set again right
    // after the quad is drawn.
    std::unique_ptr<ShaderImpl> shader(static_cast<ShaderImpl*>(CreateShader("vert_ui.jsl", p.fragment)));
    // Without a linked program the checks below would mean nothing, so the test stops here and
    // names the fragment file.
    ASSERT_NE(shader->program.Get(), 0u) << p.fragment;
    EXPECT_EQ(ActiveUniforms(shader->program.Get()), Expected(p.uniforms)) << p.fragment;

    // Drawn over grey: it changes what it covers and leaves the rest.
    TheRenderer().Clear(V4(0.5f, 0.5f, 0.5f, 1));
    TheRenderer().SetBlendMode(BlendMode::Alpha)->SetShader(shader.get());
    // The uniforms must be set before DrawQuad, since the draw uses the values the program holds
    // at that moment.
    SetAll(*shader, p.uniforms, frame, image.texture);
    TheRenderer().DrawQuad(corner, corner + frame, 0)->SetShaderFF()->SetBlendMode(BlendMode::Disabled);
    // Turns a uv point of the quad into a window pixel: (0.5, 0.5) becomes (100 + 0.5 * 200, 100 +
    // 0.5 * 120) = (200, 160). Alpha is forced to 255 because blending also changes the target's
    // alpha, and the comparison is about colour.
    const auto at = [&](const V2& uv) {
      Rgba pixel = Pixel(static_cast<int>(corner.x + uv.x * frame.x), static_cast<int>(corner.y + uv.y * frame.y));
      pixel.a = 255;
      return pixel;
    };
    // The cleared 0.5 is 127.5 of 255, stored as 127 or 128; the tolerances below absorb the
    // difference.
    const Rgba grey = {128, 128, 128, 255};
    // The two tolerances differ on purpose: a covered point must move more than 8 steps from grey
    // to count as drawn, while an untouched one may be off by 2 for rounding. The blank point
    // (0.001, 0.001) falls on pixel (100, 100), the quad's corner.
    EXPECT_FALSE(Near(at(p.drawn), grey, 8)) << p.fragment << " draws nothing at its middle: " << at(p.drawn);
    EXPECT_TRUE(Near(at(p.blank), grey, 2)) << p.fragment << " draws where it should not: " << at(p.blank);
  }

  // The icon program, through an icon.
  Shader* icon = Icon::Bullet()->GetShader();
  // The icon's program is compared and given its uniforms, but nothing is drawn with it here.
  EXPECT_EQ(ActiveUniforms(static_cast<ShaderImpl*>(icon)->program.Get()), Expected(kIconUniforms));
  SetAll(*icon, kIconUniforms, frame, image.texture);

  std::string complaints;
  for (uint i = from; i < ProgramLog::GetEntries(); ++i) {
    const std::string line = ProgramLog::GetEntry(static_cast<int>(i));
    // The prefix lengths count the space after the bracket: 10 for a warning, 8 for an error.
    // Other kinds of entry are ignored.
    if (line.compare(0, 10, "[Warning] ") == 0 || line.compare(0, 8, "[Error] ") == 0) complaints += line + "\n";
  }
  // Comparing the text with an empty string, rather than counting, makes a failure print the
  // offending lines.
  EXPECT_EQ(complaints, "");
}

TEST_F(UIShaderTest, TheColourWheelShowsHueInsideAndLightnessOutsideWithADeadRingBetween) {
  std::unique_ptr<Shader> shader(CreateShader("vert_ui.jsl", "frag_ui_colorpicker.jsl"));
  const V2 corner(100, 100);
  const float size = 400;
  TheRenderer().SetBlendMode(BlendMode::Alpha)->SetShader(shader.get());
  shader->SetFloat("baseAlpha", 1);
  // Saturation 1 and lightness 0.5 give pure red where the ring is at half lightness. The inner
  // disc's colours in the cases below do not depend on this hue.
  shader->SetFloat3("hsl", V3(0, 1, 0.5f)); // the ring in red's hue
  TheRenderer().DrawQuad(corner, corner + V2(size, size), 0)->SetShaderFF()->SetBlendMode(BlendMode::Disabled);
  // d = uv * 2 - 1, the hue atan2(-d.y, d.x) / 2 pi + 0.5.
  const auto at = [&](float dx, float dy) {
    // Maps wheel coordinates from -1 to 1 onto the quad: dx = -0.58 gives 100 + 0.42 / 2 * 400 =
    // 184, and dy = 0 gives 300.
    Rgba pixel = Pixel(static_cast<int>(corner.x + (dx + 1) / 2 * size), static_cast<int>(corner.y + (dy + 1) / 2 * size));
    pixel.a = 255;
    return pixel;
  };
  // The hues follow from the formula above: at +x the angle is 0, so the hue is 0.5; at -y it is a
  // quarter turn, so 0.25 + 0.5 = 0.75. The last point lies 0.75 * sqrt(2) = 1.06 from the centre,
  // just past the rim. The black expected there is the background, which this test does not clear
  // itself.
  const struct {
    const char* what;
    float dx, dy;
    Rgba expected;
  } cases[] = {
      {"the middle: no saturation", 0, 0, {128, 128, 128, 255}},
      {"-x at full saturation: hue 0, red", -0.58f, 0, kRed},
      {"+x: hue 0.5, cyan", 0.58f, 0, {0, 255, 255, 255}},
      {"the dead ring at 0.65", 0.65f, 0, kBlack},
      {"the lightness ring at -y: hue 0.75, lightness 1", 0, -0.85f, kWhite},
      {"the lightness ring at +y: hue 0.25, lightness 0", 0, 0.85f, kBlack},
      {"the lightness ring at -x: lightness 0.5, the ring's red", -0.85f, 0, kRed},
      {"outside the wheel", 0.75f, 0.75f, kBlack},
  };
  for (const auto& c : cases) EXPECT_TRUE(Near(at(c.dx, c.dy), c.expected, 6)) << c.what << ": " << at(c.dx, c.dy);
}

} // namespace
