/*
 * Checks the renderer by drawing into a window and reading pixels back, and by asking OpenGL for
 * the state that the renderer's calls should have left. Expected results mostly sit in tables of
 * cases, each drawn over a fresh background or over the case before it. Tests that change OpenGL
 * behind the renderer put it back themselves, because its caches would otherwise believe something
 * false. Faults that end the process, and start-up under other conditions, run in a child process
 * whose exit and output are examined.
 */
#include "GraphicsSupport.h"

#include <Vex/GL.h>
#include <Vex/Math.h>
#include <Vex/Mesh.h>
#include <Vex/MeshRenderer.h>
#include <Vex/RendererDetail.h>
#include <Vex/Shader.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

class RendererTest : public GraphicsTest {
protected:
  // A point of the window and the colour it must have.
  struct Probe {
    int x, y;
    Rgba colour;
  };
  static void ExpectPixels(const std::vector<Probe>& probes, const std::string& what) {
    // Near allows for rounding in the colour, and the message names the point with the colour
    // found there and the colour wanted.
    for (const Probe& probe : probes)
      EXPECT_TRUE(Near(Pixel(probe.x, probe.y), probe.colour))
          << what << " at (" << probe.x << ", " << probe.y << "): " << Pixel(probe.x, probe.y) << ", not "
          << probe.colour;
  }
  // Covers the whole window.
  static void FillWindow() { TheRenderer().DrawQuad(V2(0, 0), V2(kWindowWidth, kWindowHeight), 0); }

  // For states with a single value. OpenGL writes as many numbers as the name has, so the viewport
  // or the scissor box needs Integers below.
  static GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  }
  static std::vector<GLint> Integers(GLenum name, int count) {
    // Sized before the call, as OpenGL writes straight into it; count must not be less than what
    // the name returns.
    std::vector<GLint> values(count);
    glGetIntegerv(name, values.data());
    return values;
  }
};

// --- Drawing

TEST_F(RendererTest, DrawsQuadsLinesBoxesAndOutlinesWhereTheyAre) {
  // A filled quad lights the pixels whose centres it contains: from (10, 10) to (20, 30) these are
  // columns 10 to 19 and rows 10 to 29, so column 20 and row 30 must stay black.
  struct Case {
    const char* what;
    std::function<void(Renderer&)> draw;
    std::vector<Probe> probes;
  };
  // Lines and edges sit on pixel centres (x.5) so that each lights one row.
  const Case cases[] = {
      {"a quad", [](Renderer& r) { r.DrawQuad(V2(10, 10), V2(20, 30), 0); },
       {{10, 10, kWhite}, {19, 29, kWhite}, {15, 20, kWhite}, {20, 20, kBlack}, {15, 30, kBlack}, {9, 20, kBlack}}},
      {"a quad from its upper corner", [](Renderer& r) { r.DrawQuad(V2(20, 30), V2(10, 10), 0); },
       {{15, 20, kWhite}, {20, 20, kBlack}}},
      {"a 2-D line", [](Renderer& r) { r.DrawLine(V2(5, 50.5f), V2(100, 50.5f)); },
       {{50, 50, kWhite}, {50, 51, kBlack}, {50, 49, kBlack}, {101, 50, kBlack}}},
      {"a 3-D line", [](Renderer& r) { r.DrawLine(V3(60.5f, 5, 0.5f), V3(60.5f, 100, -0.5f)); },
       {{60, 50, kWhite}, {61, 50, kBlack}, {60, 101, kBlack}}},
      {"a box", [](Renderer& r) { r.DrawBox(AABB(V3(200.5f, 200.5f, -0.5f), V3(300.5f, 250.5f, 0.5f))); },
       {{250, 200, kWhite}, {250, 250, kWhite}, {200, 225, kWhite}, {300, 225, kWhite}, {250, 225, kBlack},
        {250, 199, kBlack}}},
      {"a quad outline", [](Renderer& r) { r.DrawQuadOutline(V2(400.5f, 400.5f), V2(500.5f, 450.5f)); },
       {{450, 400, kWhite}, {450, 450, kWhite}, {400, 425, kWhite}, {500, 425, kWhite}, {450, 425, kBlack},
        {425, 412, kBlack}}},
      {"a quad outline at z = 0, with z stretched so that anything nearer or farther is clipped",
       [](Renderer& r) {
         // The scale is applied to the points first: z = 0 stays 0, while a z beyond a quarter of
         // the visible range is pushed out and clipped. An outline drawn at any such depth would
         // disappear.
         r.SetProjMatrix(r.GetProjMatrix() * Matrix::Scale(1, 1, 4))->SetGLMatrices();
         r.DrawQuadOutline(V2(400.5f, 400.5f), V2(500.5f, 450.5f));
         // Puts the projection back, since the cases that follow share the renderer.
         UsePixelCoordinates();
       },
       {{401, 400, kWhite}, {400, 401, kWhite}, {499, 450, kWhite}, {450, 425, kBlack}}},
      {"a quad in wireframe",
       [](Renderer& r) { r.SetWireframe(true)->DrawQuad(V2(600.5f, 100.5f), V2(700.5f, 200.5f), 0)->SetWireframe(false); },
       {{650, 100, kWhite}, {600, 150, kWhite}, {625, 125, kBlack}}},
  };
  for (const Case& c : cases) {
    // Each case starts on black, so its black probes are not spoiled by the shapes drawn before.
    TheRenderer().Clear(V4(0, 0, 0, 1));
    c.draw(TheRenderer());
    ExpectPixels(c.probes, c.what);
  }
}

TEST_F(RendererTest, QuadsGiveTheirTextureCoordinatesToShadersAndToTheFixedFunctionPipeline) {
  // Attribute 2, through a shader that shows it as red and green.
  std::unique_ptr<Shader> shader(CreateShader());
  // Without a working shader the pixels below would mean nothing, so a failure ends the test here.
  ASSERT_TRUE(shader->CreateFromSource(
      "in vec3 vertex_position; in vec2 vertex_uv; out vec2 uv;\n"
      "uniform mat4 WVP;\n"
      "void main() { uv = vertex_uv; gl_Position = WVP * vec4(vertex_position, 1.0); }\n",
      "in vec2 uv; out vec4 fragment_color0;\n"
      "void main() { fragment_color0 = vec4(uv, 0.0, 1.0); }\n"));
  // Over 256 pixels a coordinate grows by 1/256 a pixel and is taken at the centre. Pixel 0 gets
  // 0.5/256, about 0 of 255, and pixel 255 gets 255.5/256, about 255, which is why the corners
  // show nearly pure colours.
  TheRenderer().SetShader(shader.get())->DrawQuad(V2(0, 0), V2(256, 256), 0);
  ExpectPixels({{0, 0, {0, 0, 0, 255}}, {255, 0, {255, 0, 0, 255}}, {255, 255, {255, 255, 0, 255}},
                {0, 255, {0, 255, 0, 255}}},
               "texture coordinates as attribute 2");

  // The fixed-function texture coordinate, through a 2 x 2 texture.
  TheRenderer().SetShaderFF()->Clear(V4(0, 0, 0, 1));
  // Red and green form the first row, blue and white the second, so each quarter of the quad shows
  // which texel it read.
  const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Needed, because the default filter reads mipmaps and just level 0 is uploaded: the texture
  // would count as incomplete. Nearest also keeps the four colours from mixing.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  // Takes the texel's colour as it is, whatever colour the renderer has set.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_TEXTURE_2D);
  TheRenderer().DrawQuad(V2(0, 0), V2(256, 256), 0);
  // Texturing goes off again before the texture is deleted, so that quads in later tests are drawn
  // in plain colour.
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &texture);
  // Texel rows start at v = 0, the quad's first corner.
  ExpectPixels({{10, 10, kRed}, {245, 10, kGreen}, {10, 245, kBlue}, {245, 245, kWhite}},
               "texture coordinates of the fixed-function pipeline");
}

TEST_F(RendererTest, BlendModesCombineAQuadWithWhatIsBelow) {
  struct Case {
    int mode;
    Rgba expected; // of (0.5, 0.5, 0.5, alpha 0.5) over (0.2, 0.4, 0.6)
  };
  // With the source at 0.5 and its alpha at 0.5, red over 0.2 gives 0.25 + 0.2 = 0.45, or 115,
  // when added; 0.25 + 0.1 = 0.35, or 89, with alpha; and 0.5 * 0.2 = 0.1, or 26, when multiplied.
  const Case cases[] = {
      {BlendMode::Additive, {115, 166, 217, 255}}, // source * alpha + destination
      {BlendMode::Alpha, {89, 115, 140, 255}},     // source * alpha + destination * (1 - alpha)
      {BlendMode::Disabled, {128, 128, 128, 255}}, // source
      {BlendMode::Multiply, {26, 51, 77, 255}},    // source * destination
      {9, {128, 128, 128, 255}},                   // any other value: off
  };
  for (const Case& c : cases) {
    // Blending is off for the lower layer, so it fully replaces the result of the previous case.
    TheRenderer().SetBlendMode(BlendMode::Disabled)->SetColor(V3(0.2f, 0.4f, 0.6f), 1);
    TheRenderer().DrawQuad(V2(0, 0), V2(100, 100), 0);
    TheRenderer().SetBlendMode(static_cast<BlendMode::Enum>(c.mode))->SetColor(V3(0.5f, 0.5f, 0.5f), 0.5f);
    TheRenderer().DrawQuad(V2(0, 0), V2(100, 100), 0);
    Rgba pixel = Pixel(50, 50);
    pixel.a = 255; // the window's alpha channel is not what is tested
    EXPECT_TRUE(Near(pixel, c.expected)) << "mode " << c.mode << ": " << pixel;
  }
}

TEST_F(RendererTest, CullModesDropBackOrFrontFacesOrNeither) {
  struct Case {
    int mode;
    bool frontShown, backShown;
  };
  // The numbers 7 and -1 are no cull mode and must act like None, with both faces shown.
  const Case cases[] = {{CullMode::Back, true, false}, {CullMode::Front, false, true}, {CullMode::None, true, true},
                        {7, true, true},              {-1, true, true}};
  for (const Case& c : cases) {
    TheRenderer().Clear(V4(0, 0, 0, 1))->SetCullMode(static_cast<CullMode::Enum>(c.mode));
    TheRenderer().DrawQuad(V2(10, 10), V2(50, 50), 0); // counter-clockwise: a front face
    // Swapping the two x values turns the winding round while the area stays a plain square from
    // 110 to 150, so the probe at 130 is inside it.
    TheRenderer().DrawQuad(V2(150, 10), V2(110, 50), 0); // clockwise: a back face
    EXPECT_EQ(Pixel(30, 30), c.frontShown ? kWhite : kBlack) << "mode " << c.mode;
    EXPECT_EQ(Pixel(130, 30), c.backShown ? kWhite : kBlack) << "mode " << c.mode;
  }
}

TEST_F(RendererTest, SetColorIsTheColourOfWhatIsDrawnNext) {
  const struct {
    V3 rgb;
    Rgba expected;
  } cases[] = {{V3(1, 0, 0), kRed}, {V3(0, 1, 0), kGreen}, {V3(0, 0, 1), kBlue}, {V3(0.5f, 0.25f, 1), {128, 64, 255, 255}}};
  // No clear is needed in between: each quad covers the probed pixel completely. A channel of 0.5
  // gives 127.5, shown as 128, and 0.25 gives 64.
  for (const auto& c : cases) {
    TheRenderer().SetColor(c.rgb, 1)->DrawQuad(V2(0, 0), V2(10, 10), 0);
    EXPECT_TRUE(Near(Pixel(5, 5), c.expected)) << Pixel(5, 5) << " for " << c.expected;
  }
}

TEST_F(RendererTest, ClearSetsColourAndDepthAndClearDepthOnlyDepth) {
  auto depth = [] {
    // Starts at a value no depth can have, so a read that fails cannot pass for a result.
    float value = -1;
    glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &value);
    return value;
  };
  TheRenderer().SetZBuffer(true, true);
  // Lets each quad through whatever depth is stored, so that the second one writes its depth too.
  glDepthFunc(GL_ALWAYS);
  TheRenderer().DrawQuad(V2(0, 0), V2(10, 10), -0.5f);
  // A z of -0.5 in the range -1 to 1 becomes (-0.5 + 1) / 2 = 0.25 in the depth buffer, where 1 is
  // farthest.
  EXPECT_NEAR(depth(), 0.25f, 1e-3);
  TheRenderer().ClearDepth();
  EXPECT_EQ(depth(), 1.0f);
  // The quad's colour is still there, so ClearDepth left the colour buffer alone.
  EXPECT_EQ(Pixel(5, 5), kWhite);
  // Writes a depth of 0.25 again first; otherwise the check of Clear would pass on what ClearDepth
  // had left.
  TheRenderer().DrawQuad(V2(0, 0), V2(10, 10), -0.5f)->Clear(V4(0, 0, 1, 1));
  EXPECT_EQ(depth(), 1.0f);
  EXPECT_EQ(Pixel(5, 5), kBlue);
  // Back to OpenGL's default comparison, which the next test depends on.
  glDepthFunc(GL_LESS);
}

TEST_F(RendererTest, SetZBufferSwitchesTheDepthTestAndDepthWritesApart) {
  struct Case {
    bool test, write;
    Rgba shown; // a near red quad, then a far blue one over it
    float depth;
  };
  // OpenGL writes depth only while the test is on.
  const Case cases[] = {{true, true, kRed, 0.25f}, {true, false, kBlue, 1.0f}, {false, true, kBlue, 1.0f},
                        {false, false, kBlue, 1.0f}};
  for (const Case& c : cases) {
    // Depth writes are on for the clear because glClear obeys the depth mask: with writes off, the
    // depth of the previous case would remain. The setting under test comes after it.
    TheRenderer().SetZBuffer(false, true)->Clear(V4(0, 0, 0, 1))->SetZBuffer(c.test, c.write);
    // The near quad goes first. With test and writes on, the far one fails against 0.25 and red
    // stays. With writes off, red leaves no depth, so blue passes against the cleared 1.0.
    TheRenderer().SetColor(V3(1, 0, 0), 1)->DrawQuad(V2(0, 0), V2(10, 10), -0.5f);
    TheRenderer().SetColor(V3(0, 0, 1), 1)->DrawQuad(V2(0, 0), V2(10, 10), 0.5f);
    float depth = -1;
    glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(Pixel(5, 5), c.shown) << "test " << c.test << ", write " << c.write;
    EXPECT_NEAR(depth, c.depth, 1e-3) << "test " << c.test << ", write " << c.write;
    // Looks at both switches directly, as three of the four cases look alike in pixels and depth.
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, c.test);
    EXPECT_EQ(writes == GL_TRUE, c.write);
  }
  // Returns to no depth test with writes on, which drawing in plain order needs.
  TheRenderer().SetZBuffer(false, true);
}

TEST_F(RendererTest, SetViewportTruncatesToWholePixels) {
  TheRenderer().SetViewport(V2(10.9f, 20.7f), V2(100.99f, 50.2f));
  // Rounding would give 11, 21, 101 and 50, so the first three numbers tell truncation and
  // rounding apart.
  EXPECT_EQ(Integers(GL_VIEWPORT, 4), (std::vector<GLint>{10, 20, 100, 50}));
}

// --- Scissor rectangles

TEST_F(RendererTest, APushedScissorRectangleReplacesTheOneBelowAndPoppingRestoresIt) {
  Renderer& renderer = TheRenderer();
  // Inside a rectangle that it does not overlap, the new one still shows.
  renderer.SetScissorOn(V2(0, 0), V2(100, 100))->PushScissorOn(V2(200, 200), V2(50, 60));
  FillWindow();
  // The rectangle starts at 200 and is 50 by 60, so column 199 and row 260 are just outside. White
  // at (225, 230) shows that it is not cut down to the rectangle below, which it does not touch.
  ExpectPixels({{225, 230, kWhite}, {50, 50, kBlack}, {199, 230, kBlack}, {225, 260, kBlack}}, "the pushed rectangle");
  EXPECT_EQ(Integers(GL_SCISSOR_BOX, 4), (std::vector<GLint>{200, 200, 50, 60}));

  // Off inside it, then back to it, then off with the last pop.
  renderer.Clear(V4(0, 0, 0, 1))->PushScissorOff();
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  // Pops the disabled entry, which must bring back the pushed rectangle and not the outer one.
  renderer.PopScissor();
  // A new colour for each fill tells which of them last reached a pixel.
  renderer.SetColor(V3(1, 0, 0), 1);
  FillWindow();
  ExpectPixels({{225, 230, kRed}, {50, 50, kBlack}}, "after popping the disabled entry");
  renderer.PopScissor();
  ExpectPixels({{225, 230, kRed}}, "");
  EXPECT_EQ(Integers(GL_SCISSOR_BOX, 4), (std::vector<GLint>{0, 0, 100, 100}));
  renderer.SetColor(V3(0, 1, 0), 1);
  FillWindow();
  // The inner pixel is still red because it lies outside the outer rectangle, so the green fill
  // could not reach it. The pixel at (150, 150) has not been painted yet.
  ExpectPixels({{50, 50, kGreen}, {225, 230, kRed}, {150, 150, kBlack}}, "back to the outer rectangle");
  renderer.PopScissor();
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  // Still green: with the stack empty the same colour now reaches the whole window.
  FillWindow();
  ExpectPixels({{150, 150, kGreen}, {225, 230, kGreen}}, "after the last pop");
}

TEST_F(RendererTest, SetScissorOnDiscardsThePushedRectanglesAndSetScissorOffEmptiesTheStack) {
  Renderer& renderer = TheRenderer();
  // Builds three entries, so that what the next call throws away is more than one.
  renderer.SetScissorOn(V2(0, 0), V2(100, 100))->PushScissorOn(V2(10, 10), V2(5, 5))->PushScissorOff();
  renderer.SetScissorOn(V2(300, 300), V2(10, 20));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(Integers(GL_SCISSOR_BOX, 4), (std::vector<GLint>{300, 300, 10, 20}));
  // One pop must be enough to end scissoring. If the older entries had survived, the rectangle or
  // the disabled state below would come back, and a further pop would be needed.
  renderer.PopScissor();
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

  renderer.SetScissorOn(V2(0, 0), V2(100, 100))->PushScissorOn(V2(10, 10), V2(5, 5))->SetScissorOff();
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  // Empty now: one more push and pop leaves scissoring off.
  renderer.PushScissorOn(V2(1, 1), V2(2, 2))->PopScissor();
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// --- Full-screen quads

TEST(FullScreenStrips, SplitTheWidthIntoEqualStripsAndGiveTheLastOneTheRest) {
  struct Case {
    int width, parts;
    std::vector<std::pair<int, int>> strips; // x, width
  };
  // Each strip gets the whole-number quotient and the last takes what is left: 1000 in 3 gives
  // 333, 333 and 1000 - 666 = 334. When the parts outnumber the pixels the quotient is 0, so the
  // last strip has it all; 0 parts counts as one.
  const Case cases[] = {{1000, 3, {{0, 333}, {333, 333}, {666, 334}}},
                        {10, 1, {{0, 10}}},
                        {5, 3, {{0, 1}, {1, 1}, {2, 3}}},
                        {2, 4, {{0, 0}, {0, 0}, {0, 0}, {0, 2}}},
                        {9, 0, {{0, 9}}}};
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> strips;
    // Turned into pairs, so that the lists can be compared and printed by the test library.
    for (const Strip& strip : FullScreenStrips(c.width, c.parts)) strips.push_back({strip.x, strip.width});
    EXPECT_EQ(strips, c.strips) << c.width << " in " << c.parts;
  }
}

TEST_F(RendererTest, FullScreenQuadsInPartsCoverTheRectangleOnceAndLeaveScissoringOff) {
  // Drawn additively at a quarter: a pixel covered twice would be at a half.
  TheRenderer().ClearMatrices()->SetGLMatrices()->SetBlendMode(BlendMode::Additive)->SetColor(V3(1, 1, 1), 0.25f);
  TheRenderer().DrawFSQInParts(1000, 600, 3);
  const Rgba quarter = {64, 64, 64, 255};
  // The probes sit on both sides of the joins at 333 and 666, where an overlap would show 128 and
  // a gap would show 0. Column 1000 and row 600 are the first outside.
  ExpectPixels({{0, 0, quarter}, {332, 300, quarter}, {333, 300, quarter}, {665, 300, quarter}, {666, 300, quarter},
                {999, 599, quarter}, {1000, 300, kBlack}, {500, 600, kBlack}},
               "DrawFSQInParts(1000, 600, 3)");
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

  // Still additive at a quarter. The part runs from (100, 200) over 30 by 40 pixels, so column 129
  // and row 239 are its last.
  TheRenderer().Clear(V4(0, 0, 0, 1))->DrawFSQPart(100, 200, 30, 40);
  ExpectPixels({{100, 200, quarter}, {129, 239, quarter}, {130, 220, kBlack}, {110, 240, kBlack}, {99, 220, kBlack}},
               "DrawFSQPart(100, 200, 30, 40)");
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// --- Vertex arrays and meshes

Mesh* TwoTriangleSquare(float x0, float y0, float x1, float y1) {
  Mesh* mesh = new Mesh();
  mesh->AddVertex(x0, y0, 0);
  mesh->AddVertex(x1, y0, 0);
  mesh->AddVertex(x1, y1, 0);
  mesh->AddVertex(x0, y1, 0);
  mesh->AddQuad(0, 1, 2, 3);
  return mesh;
}

TEST_F(RendererTest, DrawVerticesAndDrawMeshCountTheTrianglesTheyDraw) {
  BaseVector<Vertex> vertices;
  for (const V2& p : {V2(10, 10), V2(40, 10), V2(40, 40), V2(10, 40)}) vertices.Append(Vertex(V3(p.x, p.y, 0), V3(0, 0, 1), 0, 0));
  BaseVector<uint> wide;
  for (uint index : {0u, 1u, 2u, 0u, 2u, 3u}) wide.Append(index);
  BaseVector<ushort> narrow;
  // One triangle out of the same four vertices: the half near (38, 12) is drawn and the one near
  // (12, 38) stays black.
  for (ushort index : {0, 1, 2}) narrow.Append(index);

  TheRenderer().DrawVertices(vertices, wide);
  EXPECT_EQ(TheRenderer().GetTrisDrawn(), 2u);
  ExpectPixels({{12, 38, kWhite}, {38, 12, kWhite}}, "32-bit indices");
  TheRenderer().Clear(V4(0, 0, 0, 1))->DrawVertices(vertices, narrow);
  // The counter adds up over calls: 2 triangles from the six wide indices and 1 from the three
  // narrow ones. The mesh below has 3 more, which makes 6.
  EXPECT_EQ(TheRenderer().GetTrisDrawn(), 3u);
  ExpectPixels({{38, 12, kWhite}, {12, 38, kBlack}}, "16-bit indices");
  // These draws read arrays in client memory. With a buffer bound, OpenGL would take their
  // addresses as offsets into it, so both bindings must be 0.
  EXPECT_EQ(Integer(GL_ARRAY_BUFFER_BINDING), 0);
  EXPECT_EQ(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);

  std::unique_ptr<Mesh> mesh(TwoTriangleSquare(100, 100, 150, 150));
  mesh->AddTriangle(0, 1, 2);
  TheRenderer().DrawMesh(*mesh);
  EXPECT_EQ(TheRenderer().GetTrisDrawn(), 6u);

  // Nothing to draw: nothing drawn, nothing counted.
  TheRenderer().DrawVertices(vertices, BaseVector<uint>())->DrawVertices(BaseVector<Vertex>(), wide);
  EXPECT_EQ(TheRenderer().GetTrisDrawn(), 6u);
  TheRenderer().ResetTrisDrawn();
  EXPECT_EQ(TheRenderer().GetTrisDrawn(), 0u);
}

TEST_F(RendererTest, AMeshIsUploadedOnceAndAgainOnlyAfterItsStampChanged) {
  std::unique_ptr<Mesh> mesh(TwoTriangleSquare(10, 10, 50, 50));
  TheRenderer().DrawMesh(*mesh);
  // Remembered to tell later whether the mesh still uses the same buffers.
  const uint vertexBuffer = mesh->vertexBuffer, indexBuffer = mesh->indexBuffer;
  EXPECT_NE(vertexBuffer, 0u);
  EXPECT_NE(indexBuffer, 0u);
  EXPECT_EQ(mesh->indexType, static_cast<uint>(GL_UNSIGNED_INT));
  EXPECT_EQ(mesh->uploadedStamp, mesh->GetStamp());
  ExpectPixels({{30, 30, kWhite}}, "the first draw");

  // Moving a vertex through operator[] leaves the stamp: the second draw
  // uses the buffers as uploaded.
  (*mesh)[2].position = V3(90, 90, 0);
  TheRenderer().Clear(V4(0, 0, 0, 1))->DrawMesh(*mesh);
  // The same name alone would not rule out new contents; the black pixel at (70, 70), which the
  // moved corner would cover, does.
  EXPECT_EQ(mesh->vertexBuffer, vertexBuffer);
  ExpectPixels({{30, 30, kWhite}, {70, 70, kBlack}}, "drawn again without a change of stamp");

  // A change of stamp uploads the vertices as they are now.
  mesh->Translate(0, 0, 0);
  TheRenderer().Clear(V4(0, 0, 0, 1))->DrawMesh(*mesh);
  // Translating by nothing moves no vertex but still changes the stamp. The corner moved earlier
  // now shows, so the stamp decides about the upload, not a comparison of the vertices.
  EXPECT_EQ(mesh->uploadedStamp, mesh->GetStamp());
  ExpectPixels({{30, 30, kWhite}, {70, 70, kWhite}}, "drawn after the stamp changed");
  // Meshes draw through the renderer too.
  TheRenderer().Clear(V4(0, 0, 0, 1));
  mesh->Draw();
  ExpectPixels({{70, 70, kWhite}}, "Mesh::Draw");

  // Copied out because the mesh, and the field with it, is gone when OpenGL is asked below.
  const uint buffer = mesh->vertexBuffer;
  mesh.reset();
  EXPECT_FALSE(glIsBuffer(buffer));
}

TEST_F(RendererTest, DeletingAMeshKeepsTheBufferCacheInStepWithOpenGL) {
  std::unique_ptr<Mesh> drawn(TwoTriangleSquare(10, 10, 50, 50));
  std::unique_ptr<Mesh> other(TwoTriangleSquare(60, 10, 90, 50));
  // The order matters: drawn goes last, so its buffers are the bound ones and those of other are
  // not.
  TheRenderer().DrawMesh(*other)->DrawMesh(*drawn);
  // Deleting buffers that are not bound leaves the binding and the cache.
  other.reset();
  BaseVector<Vertex> vertices;
  for (const V2& p : {V2(200, 200), V2(240, 200), V2(240, 240)}) vertices.Append(Vertex(V3(p.x, p.y, 0), V3(0, 0, 1), 0, 0));
  BaseVector<uint> indices;
  for (uint index : {0u, 1u, 2u}) indices.Append(index);
  // Drawing from client memory needs both buffers unbound. If the deletion had made the cache
  // believe that they already were, the call would be skipped and the arrays read from the wrong
  // place.
  TheRenderer().DrawVertices(vertices, indices);
  ExpectPixels({{235, 205, kWhite}}, "client arrays after deleting a mesh that was not bound");
  EXPECT_EQ(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);

  // Deleting the bound ones unbinds them, in OpenGL and in the cache: a new
  // buffer (which may get the same name) is bound when asked.
  TheRenderer().DrawMesh(*drawn);
  // OpenGL drops the binding of a buffer that is deleted while bound. The cache has to follow, or
  // it would go on believing in a name that OpenGL may hand out again.
  drawn.reset();
  EXPECT_EQ(Integer(GL_ARRAY_BUFFER_BINDING), 0);
  GLuint fresh = 0;
  glGenBuffers(1, &fresh);
  TheRenderer().BindVertexBuffer(EasyGL::Buffer(fresh));
  EXPECT_EQ(Integer(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(fresh));
  // Unbinds the buffer in OpenGL and in the cache before it is deleted directly, which the
  // renderer would not notice.
  TheRenderer().ResetGlobalState();
  glDeleteBuffers(1, &fresh);
}

TEST_F(RendererTest, ARendererRegistersItselfForMeshesAndPutsThePreviousRegistrationBack) {
  MeshRenderer* const original = GetMeshRenderer();
  ASSERT_NE(original, nullptr);
  std::unique_ptr<Renderer> second(new Renderer());
  MeshRenderer* const secondRegistration = GetMeshRenderer();
  // Each renderer registers an object of its own and remembers the one it replaced, forming a
  // chain: the third points to the second, and the second to the original.
  EXPECT_NE(secondRegistration, original);
  std::unique_ptr<Renderer> third(new Renderer());
  // The second goes first: the third stays registered, and inherits what
  // the second had replaced.
  second.reset();
  EXPECT_NE(GetMeshRenderer(), original);
  EXPECT_NE(GetMeshRenderer(), secondRegistration);
  // With the second gone, the third must restore the original. Had it kept what it saw when it was
  // made, it would put back a registration that no longer exists.
  third.reset();
  EXPECT_EQ(GetMeshRenderer(), original);
  // The first renderer stays the active one.
  EXPECT_EQ(GetRenderer(), &TheRenderer());
}

TEST_F(RendererTest, AnotherRendererIsActiveWhilePushedAndItsDestructorLeavesTheStackAlone) {
  Renderer& first = TheRenderer();
  ASSERT_EQ(GetRenderer(), &first);
  // Only the first renderer pushes itself.
  std::unique_ptr<Renderer> second(new Renderer());
  EXPECT_EQ(GetRenderer(), &first);
  // Returns the renderer itself, so that calls can be chained.
  EXPECT_EQ(second->PushActive(), second.get());
  EXPECT_EQ(GetRenderer(), second.get());
  EXPECT_EQ(second->PopActive(), second.get());
  EXPECT_EQ(GetRenderer(), &first);
  // Destroyed on top, it stays there until popped.
  second->PushActive();
  // Kept as a plain address for comparison. After the reset the renderer must not be used, and the
  // stack's pointer to it is compared but not followed.
  const void* const destroyed = second.get();
  second.reset();
  EXPECT_EQ(static_cast<const void*>(GetRenderer()), destroyed);
  // Called on the first renderer although the second is on top: the stack is shared, and a pop
  // removes its top whoever asks.
  first.PopActive();
  EXPECT_EQ(GetRenderer(), &first);
}

TEST_F(RendererTest, DrawMeshNormalsDrawsATenthOfEachNormal) {
  Mesh mesh;
  // The normal points up with length 200, and a tenth is drawn: from y = 100.5 to 120.5. Row 119
  // is lit and row 122 lies beyond the end.
  mesh.AddVertex(100.5f, 100.5f, 0, 0, 200, 0, 0, 0); // a normal of 200 pixels: 20 pixels drawn
  TheRenderer().DrawMeshNormals(mesh);
  ExpectPixels({{100, 101, kWhite}, {100, 119, kWhite}, {100, 122, kBlack}}, "the normal");
  // The drawing of normals must not leave a shader selected for whatever is drawn next.
  EXPECT_EQ(Shader::GetCurrentProgram().Get(), 0u);
}

// --- State caches

TEST_F(RendererTest, BufferAndAttributeCachesSkipWhatTheyBelieveIsSetUnlessForced) {
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  Renderer& renderer = TheRenderer();
  // Both buffer kinds go through the same checks; binding names the state to query and target the
  // one to bind directly.
  struct Case {
    GLenum binding;
    std::function<void(EasyGL::Buffer, bool)> bind;
    GLenum target;
  };
  const Case cases[] = {
      {GL_ARRAY_BUFFER_BINDING, [&](EasyGL::Buffer b, bool force) { renderer.BindVertexBuffer(b, force); }, GL_ARRAY_BUFFER},
      {GL_ELEMENT_ARRAY_BUFFER_BINDING, [&](EasyGL::Buffer b, bool force) { renderer.BindIndexBuffer(b, force); },
       GL_ELEMENT_ARRAY_BUFFER}};
  for (const Case& c : cases) {
    c.bind(EasyGL::Buffer(buffers[0]), false);
    EXPECT_EQ(Integer(c.binding), static_cast<GLint>(buffers[0]));
    glBindBuffer(c.target, buffers[1]); // behind the cache's back
    // The cache still holds the first buffer and so makes no call. That OpenGL keeps the second
    // one is how the skipped call becomes visible.
    c.bind(EasyGL::Buffer(buffers[0]), false);
    EXPECT_EQ(Integer(c.binding), static_cast<GLint>(buffers[1])) << "the cache skipped the call";
    c.bind(EasyGL::Buffer(buffers[0]), true);
    EXPECT_EQ(Integer(c.binding), static_cast<GLint>(buffers[0])) << "forced";
  }

  auto enabled = [](GLuint index) {
    GLint value = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    return value != 0;
  };
  renderer.EnableAttribArray(1);
  EXPECT_TRUE(enabled(1));
  // Switched off directly, so that the cache believes it is still on and the next enable does
  // nothing.
  glDisableVertexAttribArray(1);
  renderer.EnableAttribArray(1);
  EXPECT_FALSE(enabled(1)) << "the cache skipped the call";
  // Disabling first brings the cache's belief in line with OpenGL, so the enable that follows is a
  // change and goes through.
  renderer.DisableAttribArray(1)->EnableAttribArray(1);
  EXPECT_TRUE(enabled(1));

  // ResetGlobalState puts OpenGL and the caches back in step.
  glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
  renderer.ResetGlobalState();
  EXPECT_EQ(Integer(GL_ARRAY_BUFFER_BINDING), 0);
  EXPECT_EQ(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
  for (GLuint i = 0; i < 4; ++i) EXPECT_FALSE(enabled(i)) << i;
  // This buffer had been bound directly before the reset. The bind must still reach OpenGL, which
  // it does as both sides now start from 0.
  renderer.BindVertexBuffer(EasyGL::Buffer(buffers[1]));
  EXPECT_EQ(Integer(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(buffers[1]));
  renderer.EnableAttribArray(1);
  EXPECT_TRUE(enabled(1));
  // Leaves nothing bound or enabled before the buffers are deleted without the renderer's
  // knowledge.
  renderer.ResetGlobalState();
  glDeleteBuffers(2, buffers);
}

TEST_F(RendererTest, ResetGlobalStateCullsBackFacesAndSelectsTheFixedFunctionPipeline) {
  std::unique_ptr<Shader> shader(CreateShader());
  ASSERT_TRUE(shader->CreateFromSource("in vec3 vertex_position; void main() { gl_Position = vec4(vertex_position, 1.0); }",
                                       "out vec4 fragment_color0; void main() { fragment_color0 = vec4(1.0); }"));
  // This and the next three calls set each state to the opposite of what the reset promises, so
  // none of the checks can pass by default.
  shader->Bind();
  glDisable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glFrontFace(GL_CW);
  TheRenderer().ResetGlobalState();
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
  EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CCW);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS));
  EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0);
  // The shader class's own record is checked beside OpenGL's: if they differed, a later bind could
  // be skipped by mistake.
  EXPECT_EQ(Shader::GetCurrentProgram().Get(), 0u);
}

// --- Matrices

TEST_F(RendererTest, KeepsTheCombinedMatricesAndLoadsTheFixedFunctionOnes) {
  // Rotation with uneven scale: the transposed inverse differs from the matrix itself, so mixing
  // the two up would be noticed.
  const Matrix world = Matrix::TRS(V3(1, 2, 3), V3(0.3f, 0.2f, 0.1f), V3(2, 3, 4));
  const Matrix view = Matrix::LookAt(V3(0, 1, -5), V3(0, 0, 0), V3(0, 1, 0));
  const Matrix proj = Matrix::Perspective(0.8f, 1.5f, 0.1f, 100);
  Renderer& renderer = TheRenderer();
  // The view comes last, after projection and world, so the combined matrix must be brought up to
  // date by whichever setter is called.
  renderer.ClearMatrices()->SetProjMatrix(proj)->SetWorldMatrix(world)->SetViewMatrix(view);
  EXPECT_EQ(renderer.GetWorldMatrix(), world);
  EXPECT_EQ(renderer.GetViewMatrix(), view);
  EXPECT_EQ(renderer.GetProjMatrix(), proj);
  EXPECT_EQ(renderer.GetWorldITMatrix(), Transpose(world.Inverse()));
  // The world matrix acts on a point first, then the view, then the projection, which puts the
  // first one rightmost.
  EXPECT_EQ(renderer.GetWorldViewProjMatrix(), proj * (view * world));

  renderer.SetGLMatrices();
  Matrix modelView, projection;
  // Read straight into the matrix, so the comparison holds only if its elements lie in OpenGL's
  // own order.
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data);
  glGetFloatv(GL_PROJECTION_MATRIX, projection.data);
  EXPECT_EQ(modelView, view * world);
  EXPECT_EQ(projection, proj);

  renderer.ClearMatrices();
  // The derived matrices are looked at too, since clearing the three inputs must refresh them as
  // well.
  for (const Matrix* m : {&renderer.GetWorldMatrix(), &renderer.GetViewMatrix(), &renderer.GetProjMatrix(),
                          &renderer.GetWorldITMatrix(), &renderer.GetWorldViewProjMatrix()})
    EXPECT_EQ(*m, Matrix::Identity());
}

TEST_F(RendererTest, ProjectPointGivesAPointBehindTheEyeTheOppositeDepthSign) {
  Renderer& renderer = TheRenderer();
  // The world matrix is not applied.
  renderer.SetWorldMatrix(Matrix::Translation(100, 100, 100));
  // A quarter turn of view angle makes the scale 1, so x and y are just divided by the distance:
  // (2, 1, 10) gives 0.2 and 0.1.
  renderer.SetViewMatrix(Matrix::Identity())->SetProjMatrix(Matrix::Perspective(kPi / 2, 1, 1, 100));
  const V3 front = renderer.ProjectPoint(V3(2, 1, 10));
  const V3 behind = renderer.ProjectPoint(V3(2, 1, -10));
  EXPECT_NEAR(front.x, 0.2f, 1e-6);
  EXPECT_NEAR(front.y, 0.1f, 1e-6);
  EXPECT_GT(front.z, 0);
  EXPECT_LT(front.z, 1);
  // Behind, the division by a negative w mirrors x and y; depth keeps the
  // magnitude it has in front and takes the other sign.
  EXPECT_NEAR(behind.x, -0.2f, 1e-6);
  EXPECT_NEAR(behind.y, -0.1f, 1e-6);
  EXPECT_LT(behind.z, 0);
}

// --- Errors and start-up

TEST(GLErrorName, NamesEveryErrorOpenGLHas) {
  // Besides the known codes there are the neighbours on either side, 1279 and 1287, which must get
  // the fallback name.
  const std::pair<unsigned, const char*> cases[] = {
      {0, "No Error"},           {1280, "Invalid Enum"},     {1281, "Invalid Value"},
      {1282, "Invalid Operation"}, {1283, "Stack Overflow"},  {1284, "Stack Underflow"},
      {1285, "Out Of Memory"},   {1286, "Invalid Framebuffer Operation"}, {1287, "Unknown Error"},
      {1279, "Unknown Error"}};
  for (const auto& c : cases) EXPECT_STREQ(GLErrorName(c.first), c.second) << c.first;
}

TEST_F(RendererTest, CheckGLErrorLogsTheErrorAndStopsTheProgram) {
  // Reading the error also removes it. One left by an earlier test would otherwise make the next
  // line stop this process.
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  CheckGLError("without an error"); // returns

  const std::pair<const char*, const char*> cases[] = {
      {"enum", "Invalid Enum"},          {"value", "Invalid Value"},         {"operation", "Invalid Operation"},
      {"overflow", "Stack Overflow"},    {"underflow", "Stack Underflow"},
      {"framebuffer", "Invalid Framebuffer Operation"}};
  for (const auto& c : cases) {
    // A new home for each case, so that the last report found belongs to this run and not to an
    // earlier one.
    SandboxHome home;
    const ChildResult run = RunGraphicsProbe({"gl-error", c.first}, home);
    EXPECT_EQ(run.status, 3) << c.first << "\n" << run.out << run.err;
    EXPECT_TRUE(HasLine(run.out, std::string("[Error] OpenGL Error: ") + c.second + " @ probe " + c.first)) << run.out;
    // The report is the same for each error; which error it was, and where, is told by the log
    // line alone.
    EXPECT_EQ(LastAssertReport(home), AssertReport("src/engine/Vex/Utility", "35", "NULL")) << c.first;
  }
}

TEST_F(RendererTest, StackMisuseStopsTheProgram) {
  // An empty renderer stack is caught by the renderer's own checks, while a full one, and both
  // ends of the scissor stack, are caught by the general Stack class.
  const InvariantCase cases[] = {
      {"renderer-pop-empty", "src/engine/Vex/Renderer", "118", "!gActiveStack.empty()"},
      {"renderer-get-empty", "src/engine/Vex/Renderer", "123", "!gActiveStack.empty()"},
      {"renderer-push-full", "src/engine/Vex/Stack", "50", "elements.size() < MaxElements"},
      {"scissor-pop-empty", "src/engine/Vex/Stack", "45", "elements.size()"},
      {"scissor-push-full", "src/engine/Vex/Stack", "50", "elements.size() < MaxElements"},
  };
  ExpectGraphicsInvariantReports(cases);
}

TEST(RequiredFunctions, AreCheckedInTheirOrderAndAllPresentHere) {
  // The order matters because a failing start reports just the first missing function, as tested
  // below. A function added to the renderer's list has to be added here at the same place.
  const std::vector<std::string> expected = {
      "glActiveTexture", "glAttachShader", "glBindAttribLocation", "glBindBuffer", "glBindFragDataLocation",
      "glBindFramebuffer", "glBindRenderbuffer", "glBufferData", "glCompileShader", "glDeleteBuffers",
      "glDeleteProgram", "glDeleteShader", "glDisableVertexAttribArray", "glEnableVertexAttribArray",
      "glFramebufferTexture2D", "glGenBuffers", "glGenRenderbuffers", "glGenerateMipmap", "glGenFramebuffers",
      "glGetProgramiv", "glGetProgramInfoLog", "glGetShaderInfoLog", "glGetUniformLocation", "glLinkProgram",
      "glShaderSource", "glTexImage3D", "glTexSubImage3D", "glUniform1f", "glUniform2f", "glUniform3f",
      "glUniform4f", "glUniform1i", "glUniform2i", "glUniform3i", "glUniform4i", "glUniformMatrix2fv",
      "glUniformMatrix3fv", "glUniformMatrix4fv", "glUseProgram", "glVertexAttrib1f", "glVertexAttrib2f",
      "glVertexAttrib3f", "glVertexAttrib4f", "glVertexAttribPointer"};
  std::vector<std::string> names;
  for (const RequiredFunction& function : RequiredFunctions()) names.push_back(function.name);
  EXPECT_EQ(names, expected);
}

TEST_F(RendererTest, EveryRequiredFunctionIsLoadedHere) {
  // Runs with the window and renderer of the fixture, unlike the test of the names, because entry
  // points are loaded at run time.
  for (const RequiredFunction& function : RequiredFunctions()) EXPECT_TRUE(function.loaded) << function.name;
}

TEST_F(RendererTest, StartingWithoutOpenGL30OrAnEntryPointIsACriticalError) {
  {
    SandboxHome home;
    ChildOptions options = DisplayOptions(home);
    // Mesa's drivers then claim to offer this version, so a machine with newer OpenGL can play an
    // old one.
    options.environment["MESA_GL_VERSION_OVERRIDE"] = std::string("2.1");
    const ChildResult run = RunChild({HelperPath("graphics_probe"), "renderer"}, options);
    ExpectCritical(run, "GLEW failed to support OpenGL 3.0");
    // The probe's success line must be absent: the start ended at the error and did not go on
    // after it.
    EXPECT_EQ(run.out.find("renderer started"), std::string::npos);
  }
  {
    SandboxHome home;
    // No window means no OpenGL context, so loading fails before any version can be looked at.
    ExpectCritical(RunGraphicsProbe({"renderer-without-window"}, home), "GLEW failed to initialize");
  }
  // Only the first missing one is reported: the message ends the process.
  const std::pair<const char*, const char*> missing[] = {{"glBindFragDataLocation", "glBindFragDataLocation"},
                                                         {"glUniform3i,glActiveTexture", "glActiveTexture"},
                                                         {"glVertexAttribPointer", "glVertexAttribPointer"}};
  // In the second pair the argument names glUniform3i first, yet glActiveTexture is reported,
  // because the renderer's order counts and not the argument's.
  for (const auto& c : missing) {
    SandboxHome home;
    ExpectCritical(RunGraphicsProbe({"missing-function", c.first}, home),
                   std::string("GL failed to support ") + c.second + ". Hardware incompatibility!");
  }
  SandboxHome home;
  // The same probe without any obstacle must succeed, which shows that the failures above come
  // from the changed conditions.
  const ChildResult run = RunGraphicsProbe({"renderer"}, home);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(HasLine(run.out, "renderer started"));
}

TEST_F(RendererTest, AMeshThatOutlivesEveryRendererDeletesNothingThroughThem) {
  SandboxHome home;
  // Needs a process in which the last renderer can go away; here the shared one has to stay for
  // the other tests.
  const ChildResult run = RunGraphicsProbe({"mesh-outlives-renderer"}, home);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(HasLine(run.out, "registered after the renderer: none")) << run.out;
  // Printed after the mesh is gone, so this line together with status 0 shows that its destructor
  // got by without a registered renderer.
  EXPECT_TRUE(HasLine(run.out, "mesh destroyed")) << run.out;
}

} // namespace
