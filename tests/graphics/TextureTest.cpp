/*
 * Drives the engine's textures against a live OpenGL context: creation and read-back, render
 * targets, full-screen shader passes, atlases, captures, image files and serialization. The
 * fixture's helpers build small textures from known pixels, the engine acts on them, and the
 * result is read back and compared texel by texel, with shader results allowed a rounding
 * tolerance. State is often checked twice, once through the engine's own bookkeeping and once by
 * asking OpenGL, so that the two cannot drift apart unseen. The framebuffer, viewport, active
 * texture unit and time source are shared, so tests put back what they change. Failures that end
 * in an invariant or critical report are provoked through a separate probe program.
 */
#include "GraphicsSupport.h"

#include "support/ArchiveFile.h"
#include "support/ManualTime.h"
#include "support/TempDir.h"

#include <Vex/AutoPtr.h>
#include <Vex/GL.h>
#include <Vex/Location.h>
#include <Vex/Matrix.h>
#include <Vex/ProgramLog.h>
#include <Vex/Serializer.h>
#include <Vex/Shader.h>
#include <Vex/Texture.h>
#include <Vex/TextureDetail.h>
#include <Vex/Timer.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;
namespace fs = std::filesystem;

namespace {

// Texels row after row in upload order, so texel (x, y) of a texture is element y * width + x.
typedef std::vector<Rgba> Pixels;

// A full-screen pass of the shaders in the resource folder's "shaders/":
// the fragment's body, which may read uv.
const char* const kPassVertex = "vert_notransform.jsl";

// The body goes inside main, so it can use the names declared here: it reads uv and the sampler
// called texture, and writes fragment_color0 and, for a second target, fragment_linearDepth. Tests
// look the sampler up by that name, so renaming it here breaks them.
std::string PassFragment(const std::string& body) {
  return "in vec2 uv;\nout vec4 fragment_color0;\nout vec4 fragment_linearDepth;\n"
         "uniform sampler2D texture;\nvoid main() {\n" + body + "\n}\n";
}

// The helpers that return a raw pointer hand over ownership, which callers take into a unique_ptr.
// Two independent read-backs are kept on purpose: Level asks OpenGL directly and can reach any
// mipmap, while Contents goes through the engine's GetData.
class TextureTest : public GraphicsTest {
protected:
  // A shader of the engine's full-screen vertex file and a fragment file
  // written for the test.
  static Shader* PassShader(const std::string& name, const std::string& body) {
    // The file has to be written before CreateShader, which is given only its name. Reusing a name
    // overwrites the earlier test file.
    WriteFile(GameFolder() + "/shaders/" + name, PassFragment(body));
    return CreateShader(kPassVertex, name);
  }

  // The pixels are always uploaded as 8-bit RGBA; format only chooses how they are stored, so RGB8
  // drops the alpha. Create gets a bare pointer, so pixels must hold at least width * height
  // entries.
  static Texture* FromPixels(uint width, uint height, const Pixels& pixels,
                             EasyGL::TextureFormat::Enum format = EasyGL::TextureFormat::RGBA8) {
    std::vector<uchar> bytes;
    // Channels are ints and are narrowed here: a value outside 0 to 255 would wrap rather than
    // clamp.
    for (const Rgba& p : pixels)
      for (int c : {p.r, p.g, p.b, p.a}) bytes.push_back(static_cast<uchar>(c));
    Texture* texture = new Texture();
    texture->Create(width, height, format, EasyGL::PixelFormat::RGBA, EasyGL::DataFormat::UnsignedByte, bytes.data());
    return texture;
  }
  // The parentheses matter: they choose the vector constructor that repeats colour width * height
  // times.
  static Texture* Solid(uint width, uint height, const Rgba& colour) {
    return FromPixels(width, height, Pixels(width * height, colour));
  }

  // Level `level` of the texture as 8-bit RGBA, its size in width and height.
  static Pixels Level(const Texture& texture, int level, int& width, int& height) {
    // The queries below act on whatever is bound to the active unit. The texture stays bound there
    // afterwards, replacing the earlier binding.
    glBindTexture(GL_TEXTURE_2D, texture.handle);
    // The size comes from OpenGL instead of being worked out from the level, so a mipmap of the
    // wrong size shows up in the comparison.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<uchar> bytes(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    // Back to OpenGL's initial value, so that later reads of pixels by other code see the packing
    // they expect.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    Pixels pixels;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
    return pixels;
  }
  // Level 0 through the texture's own GetData.
  static Pixels Contents(const Texture& texture) {
    // GetData receives no buffer size, so the buffer is sized from the texture's own width and
    // height at four bytes a texel; 3 x 2 gives 24 bytes.
    std::vector<uchar> bytes(static_cast<std::size_t>(texture.width) * texture.height * 4);
    texture.GetData(bytes.data(), EasyGL::PixelFormat::RGBA);
    Pixels pixels;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
    return pixels;
  }

  // For state of a single value: a name that yields several, such as GL_VIEWPORT, would write past
  // value.
  static GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  }
  // The four values are x, y, width and height, with y counted from the bottom of the framebuffer.
  static std::vector<GLint> ViewportNow() {
    std::vector<GLint> box(4);
    glGetIntegerv(GL_VIEWPORT, box.data());
    return box;
  }
  // The texture name on colour attachment index of the bound framebuffer.
  static GLint AttachedName(GLenum index) {
    // Starts at -1 because 0 is a meaningful answer, that of an attachment with no texture.
    GLint name = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return name;
  }
  // The viewport has to be captured with ViewportNow before the first Bind, which sets it to the
  // texture's size. Engine and OpenGL are both asked for the framebuffer, and no attachment may
  // still be recorded.
  static void ExpectOnWindow(const std::vector<GLint>& viewport) {
    EXPECT_EQ(GetActiveFramebuffer().Get(), 0u);
    EXPECT_EQ(Integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(ViewportNow(), viewport);
    for (uint i = 0; i <= kMaxAttachments; ++i) EXPECT_EQ(GetActiveAttachment(i), nullptr) << i;
  }
};

// The colour a value of 0 to 1 becomes in 8 bits, within rounding.
int Byte(double value) { return static_cast<int>(std::lround(value * 255)); }

// --- Creation and access

TEST_F(TextureTest, ANewTextureHasNoNameNoSizeAndIsUnbound) {
  Texture texture;
  EXPECT_EQ(texture.handle, 0u);
  EXPECT_EQ(texture.width, 0u);
  EXPECT_EQ(texture.height, 0u);
  // Attachment 0 is a valid index, so -1 is what marks a texture as unbound.
  EXPECT_EQ(texture.boundIndex, -1);
}

// The tests pass these values on to Create, and read format back from it; equality with OpenGL's
// constants is what lets the same number serve on both sides without a lookup.
TEST_F(TextureTest, TheFormatEnumerationsAreOpenGLsOwnConstants) {
  const struct {
    const char* name;
    int value;
    GLenum gl;
  } cases[] = {
      {"TextureFormat::R8", EasyGL::TextureFormat::R8, GL_R8},
      {"TextureFormat::RG8", EasyGL::TextureFormat::RG8, GL_RG8},
      {"TextureFormat::RGB8", EasyGL::TextureFormat::RGB8, GL_RGB8},
      {"TextureFormat::RGBA8", EasyGL::TextureFormat::RGBA8, GL_RGBA8},
      {"TextureFormat::R16F", EasyGL::TextureFormat::R16F, GL_R16F},
      {"TextureFormat::RGBA16F", EasyGL::TextureFormat::RGBA16F, GL_RGBA16F},
      {"TextureFormat::R32F", EasyGL::TextureFormat::R32F, GL_R32F},
      {"TextureFormat::RGB32F", EasyGL::TextureFormat::RGB32F, GL_RGB32F},
      {"TextureFormat::RGBA32F", EasyGL::TextureFormat::RGBA32F, GL_RGBA32F},
      {"PixelFormat::Red", EasyGL::PixelFormat::Red, GL_RED},
      {"PixelFormat::RG", EasyGL::PixelFormat::RG, GL_RG},
      {"PixelFormat::RGB", EasyGL::PixelFormat::RGB, GL_RGB},
      {"PixelFormat::RGBA", EasyGL::PixelFormat::RGBA, GL_RGBA},
      {"PixelFormat::BGRA", EasyGL::PixelFormat::BGRA, GL_BGRA},
      {"DataFormat::Byte", EasyGL::DataFormat::Byte, GL_BYTE},
      {"DataFormat::UnsignedByte", EasyGL::DataFormat::UnsignedByte, GL_UNSIGNED_BYTE},
      {"DataFormat::Short", EasyGL::DataFormat::Short, GL_SHORT},
      {"DataFormat::UnsignedShort", EasyGL::DataFormat::UnsignedShort, GL_UNSIGNED_SHORT},
      {"DataFormat::Int", EasyGL::DataFormat::Int, GL_INT},
      {"DataFormat::UnsignedInt", EasyGL::DataFormat::UnsignedInt, GL_UNSIGNED_INT},
      {"DataFormat::Float", EasyGL::DataFormat::Float, GL_FLOAT},
      {"DataFormat::HalfFloat", EasyGL::DataFormat::HalfFloat, GL_HALF_FLOAT},
  };
  // The name is printed because the loop would otherwise report two bare numbers with no hint of
  // the row.
  for (const auto& c : cases) EXPECT_EQ(c.value, static_cast<int>(c.gl)) << c.name;
}

TEST_F(TextureTest, CreateUploadsLevelZeroWithLinearFilteringAndAMipmapChain) {
  // All six texels differ, so swapped rows, columns or channels cannot pass, and the last has a
  // partial alpha that must survive as well.
  const Pixels pixels = {kRed, kGreen, kBlue, kWhite, kBlack, {10, 20, 30, 40}};
  std::unique_ptr<Texture> texture(FromPixels(3, 2, pixels));
  EXPECT_NE(texture->handle, 0u);
  EXPECT_EQ(texture->width, 3u);
  EXPECT_EQ(texture->height, 2u);
  EXPECT_EQ(texture->format, EasyGL::TextureFormat::RGBA8);
  EXPECT_EQ(Contents(*texture), pixels);
  // Filter parameters are read from the bound texture, so it is bound explicitly rather than
  // relying on what Contents left behind.
  glBindTexture(GL_TEXTURE_2D, texture->handle);
  GLint magnification = 0, minification = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magnification);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minification);
  EXPECT_EQ(magnification, GL_LINEAR);
  EXPECT_EQ(minification, GL_LINEAR_MIPMAP_LINEAR);
  int width = 0, height = 0;
  EXPECT_EQ(Level(*texture, 1, width, height).size(), 1u); // 1 x 1
  // Creation must leave unit 0 active, since code that binds without choosing a unit, like the
  // helpers here, would otherwise disturb another one.
  EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);

  // Rows of three floats, unpadded, read back as floats and vectors.
  std::vector<float> rgb = {0.5f, 0.25f, 1, 0, 0.75f, 0.125f, 1, 1, 0};
  Texture floats;
  floats.Create(3, 1, EasyGL::TextureFormat::RGB32F, EasyGL::PixelFormat::RGB, EasyGL::DataFormat::Float, rgb.data());
  // Filled with -1, which is not among the uploaded values, so an element GetData fails to write
  // is noticed.
  std::vector<float> back(9, -1);
  floats.GetData(back.data(), EasyGL::PixelFormat::RGB);
  EXPECT_EQ(back, rgb);
  // The same bytes read as vectors rely on V3 being three packed floats. Element 1 is then floats
  // 3 to 5: 0, 0.75 and 0.125.
  std::vector<V3> vectors(3);
  floats.GetData(vectors.data(), EasyGL::PixelFormat::RGB);
  EXPECT_EQ(vectors[1], V3(0, 0.75f, 0.125f));
}

TEST_F(TextureTest, LoadProjMatrixMapsTheTexturesPixelsWithYDown) {
  std::unique_ptr<Texture> texture(Solid(32, 16, kBlack));
  texture->LoadProjMatrix();
  const Matrix& proj = TheRenderer().GetProjMatrix();
  // For the 32 x 16 texture, pixel (8, 12) gives x = 2 * 8 / 32 - 1 = -0.5 and y = 1 - 2 * 12 / 16
  // = -0.5. Depth passes through unchanged.
  const struct {
    V3 pixel, ndc;
  } cases[] = {{V3(0, 0, 0), V3(-1, 1, 0)}, {V3(32, 16, 0), V3(1, -1, 0)}, {V3(8, 12, 0.5f), V3(-0.5f, -0.5f, 0.5f)}};
  for (const auto& c : cases) {
    const V3 got = proj.TransformV3(c.pixel, 1);
    EXPECT_NEAR(got.x, c.ndc.x, 1e-6) << c.pixel;
    EXPECT_NEAR(got.y, c.ndc.y, 1e-6) << c.pixel;
    EXPECT_NEAR(got.z, c.ndc.z, 1e-6) << c.pixel;
  }
}

TEST_F(TextureTest, SetTextureBindsTheTextureOnItsUnitAndPutsTheUnitInTheSampler) {
  std::unique_ptr<Shader> shader(PassShader("sampled.jsl", "fragment_color0 = texture2D(texture, uv);"));
  std::unique_ptr<Texture> texture(Solid(2, 2, kGreen));
  const int location = shader->GetLocation("texture");
  // Stops here if the sampler was not found, as the checks below query the uniform at this
  // location.
  ASSERT_GE(location, 0);
  shader->Bind();
  const auto program = static_cast<GLuint>(Shader::GetCurrentProgram().Get());
  // Unit 3 goes through the overload taking a location and unit 1 through the one taking a name.
  // Neither is 0, so a unit number that was ignored would be seen.
  for (int unit : {3, 1}) {
    if (unit == 3)
      shader->SetTexture(location, *texture, unit);
    else
      shader->SetTexture("texture", *texture, unit);
    GLint sampler = -1;
    glGetUniformiv(program, location, &sampler);
    EXPECT_EQ(sampler, unit);
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << unit;
    // The texture binding is kept per unit and the query answers for the active one, so the unit
    // is selected for the check and unit 0 restored after it.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    EXPECT_EQ(static_cast<GLuint>(Integer(GL_TEXTURE_BINDING_2D)), texture->handle) << unit;
    glActiveTexture(GL_TEXTURE0);
  }
  // Through the shader's variable: unit 0.
  glBindTexture(GL_TEXTURE_2D, 0);
  // The sampler last held unit 1 and unit 0 was just cleared, so both the 0 and the handle found
  // below must come from this assignment.
  shader->GetVar("texture") = *texture;
  GLint sampler = -1;
  glGetUniformiv(program, location, &sampler);
  EXPECT_EQ(sampler, 0);
  EXPECT_EQ(static_cast<GLuint>(Integer(GL_TEXTURE_BINDING_2D)), texture->handle);
  // A sampler the program lacks: nothing set, nothing bound.
  glBindTexture(GL_TEXTURE_2D, 0);
  shader->SetTexture("no_such_sampler", *texture, 0);
  // Unit 0 was emptied first, so a bind made in spite of the missing sampler would leave the
  // handle here.
  EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
  // And it samples the texture.
  shader->SetTexture("texture", *texture, 2);
  // With the matrices cleared, corners -1 and 1 cover the whole window. The texture is one colour
  // throughout, so the filter and the mipmap chosen do not affect the pixel read.
  TheRenderer().ClearMatrices()->SetShader(shader.get())->DrawQuad(V2(-1, -1), V2(1, 1), 0);
  EXPECT_EQ(Pixel(kWindowWidth / 2, kWindowHeight / 2), kGreen);
}

// --- Render targets

TEST_F(TextureTest, BindingToAttachmentOneRaisesTheDrawBuffersAndUnbindingItLowersThem) {
  // Captured before any Bind changes it, to be compared once both textures are unbound.
  const std::vector<GLint> windowViewport = ViewportNow();
  std::unique_ptr<Texture> first(Solid(16, 8, kBlack)), second(Solid(16, 8, kBlack));
  first->Bind(0, 0);
  // A framebuffer name of 0 means the window, so the engine's off-screen one must differ from it.
  EXPECT_NE(GetRenderToTextureFramebuffer().Get(), 0u);
  EXPECT_EQ(GetActiveFramebuffer(), GetRenderToTextureFramebuffer());
  EXPECT_EQ(static_cast<GLuint>(Integer(GL_DRAW_FRAMEBUFFER_BINDING)), GetRenderToTextureFramebuffer().Get());
  EXPECT_EQ(ViewportNow(), (std::vector<GLint>{0, 0, 16, 8}));
  EXPECT_EQ(GetActiveDrawBufferCount(), 1);

  // This bind adds to the first: both textures share one framebuffer, and the draw buffer count
  // rises from 1 to 2.
  second->Bind(1, 0);
  EXPECT_EQ(second->boundIndex, 1);
  EXPECT_EQ(GetActiveAttachment(1), second.get());
  EXPECT_EQ(AttachedName(1), static_cast<GLint>(second->handle));
  EXPECT_EQ(GetActiveDrawBufferCount(), 2);
  EXPECT_EQ(Integer(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT0);
  EXPECT_EQ(Integer(GL_DRAW_BUFFER1), GL_COLOR_ATTACHMENT1);

  // Both attachments are drawn to.
  TheRenderer().Clear(V4(0, 1, 0, 1));
  // Attachment 0 is still in use, so this lowers the count but must not leave the off-screen
  // framebuffer; only the last Unbind does that.
  second->Unbind();
  EXPECT_EQ(second->boundIndex, -1);
  EXPECT_EQ(GetActiveAttachment(1), nullptr);
  EXPECT_EQ(AttachedName(1), 0);
  EXPECT_EQ(GetActiveDrawBufferCount(), 1);
  EXPECT_EQ(Integer(GL_DRAW_BUFFER1), GL_NONE);
  EXPECT_EQ(GetActiveFramebuffer(), GetRenderToTextureFramebuffer());

  first->Unbind();
  ExpectOnWindow(windowViewport);
  // The clear ran while both were attached, and the contents must outlast the unbinding. Both
  // began black, so green proves that each draw buffer was enabled.
  EXPECT_EQ(Contents(*first), Pixels(16 * 8, kGreen));
  EXPECT_EQ(Contents(*second), Pixels(16 * 8, kGreen));
  EXPECT_EQ(Pixel(0, 0), kBlack); // the window was not drawn to
}

TEST_F(TextureTest, BindingABoundTextureToAnotherAttachmentLeavesTheFirstOne) {
  const std::vector<GLint> windowViewport = ViewportNow();
  std::unique_ptr<Texture> texture(Solid(4, 4, kBlack));
  texture->Bind(0, 0);
  // There is no Unbind in between: Bind itself has to vacate attachment 0, or the texture would be
  // recorded in two places and a single Unbind could not release it.
  texture->Bind(2, 0);
  EXPECT_EQ(texture->boundIndex, 2);
  EXPECT_EQ(GetActiveAttachment(0), nullptr);
  EXPECT_EQ(GetActiveAttachment(2), texture.get());
  EXPECT_EQ(AttachedName(0), 0);
  EXPECT_EQ(AttachedName(2), static_cast<GLint>(texture->handle));
  // The count is the highest index in use plus one, not the number of textures: one texture on
  // attachment 2 gives 3.
  EXPECT_EQ(GetActiveDrawBufferCount(), 3);
  texture->Unbind();
  ExpectOnWindow(windowViewport);
}

TEST_F(TextureTest, BindingALevelDrawsIntoThatLevelAlone) {
  std::unique_ptr<Texture> texture(Solid(16, 8, kBlack));
  // Level 1 of the 16 x 8 texture is 8 x 4 and level 3 is 2 x 1, so the expected counts are 32 and
  // 2 texels.
  for (int level : {1, 3}) {
    texture->Bind(0, level);
    GLint attached = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &attached);
    EXPECT_EQ(attached, level);
    TheRenderer().Clear(V4(0, 1, 0, 1));
    texture->Unbind();
    int width = 0, height = 0;
    const Pixels drawn = Level(*texture, level, width, height);
    // Green surviving the Unbind also shows that unbinding does not rebuild the mipmaps, which
    // would refill this level from the black level 0.
    EXPECT_EQ(drawn, Pixels(static_cast<std::size_t>((16 >> level) * (8 >> level)), kGreen)) << "level " << level;
  }
  EXPECT_EQ(Contents(*texture), Pixels(16 * 8, kBlack));
  int width = 0, height = 0;
  // Level 2 lies between the two drawn ones, so it would catch a draw that spilled into a
  // neighbouring level.
  EXPECT_EQ(Level(*texture, 2, width, height), Pixels(4 * 2, kBlack));
}

TEST_F(TextureTest, TheLastUnbindReturnsToTheWindowWithItsViewportApplied) {
  // A viewport of the window's own, mirrored against the window's height.
  TheWindow().viewport.position = V2(10, 20);
  TheWindow().viewport.size = V2(100, 50);
  TheWindow().viewport.Use();
  const std::vector<GLint> windowViewport = ViewportNow();
  // The engine's y runs down from the top and OpenGL's up from the bottom, so y becomes the height
  // - 20 - 50, which is the height - 70.
  ASSERT_EQ(windowViewport, (std::vector<GLint>{10, kWindowHeight - 70, 100, 50}));
  glViewport(0, 0, 1, 1); // changed behind its back: applied again, not restored
  std::unique_ptr<Texture> a(Solid(8, 8, kBlack)), b(Solid(32, 16, kBlack));
  a->Bind(3, 0);
  b->Bind(0, 0);
  // The viewport follows the texture bound last, here 32 x 16, not the 8 x 8 one on attachment 3.
  EXPECT_EQ(ViewportNow(), (std::vector<GLint>{0, 0, 32, 16}));
  a->Unbind();
  // The order is the reverse of the indices' own: the higher attachment goes first, and b on
  // attachment 0 keeps the off-screen framebuffer active.
  EXPECT_EQ(GetActiveFramebuffer(), GetRenderToTextureFramebuffer());
  b->Unbind();
  // The 1 x 1 viewport set above must not come back: returning to the window applies the window's
  // own viewport object.
  ExpectOnWindow(windowViewport);
  // Bound again, the count starts over from what is bound.
  b->Bind(1, 0);
  // Attachment 0 is empty, yet the count is 1 + 1 = 2 and owes nothing to the earlier use of
  // attachment 3.
  EXPECT_EQ(GetActiveDrawBufferCount(), 2);
  b->Unbind();
  ExpectOnWindow(windowViewport);
}

TEST_F(TextureTest, AttachmentMisuseAndMismatchedTargetsAreBrokenInvariants) {
  // The probe turns its argument into an unsigned index, so -1 becomes a huge number and fails the
  // same upper bound as 4. For the two targets, width pairs 8 x 8 with 4 x 8 and height pairs it
  // with 8 x 4; the latter passes the width check first, so each case reaches its own condition.
  const InvariantCase cases[] = {
      {"texture-destroy-bound", "src/engine/Vex/Texture", "103", "gActiveAttachments[i] != this"},
      {"texture-bind-index 4", "src/engine/Vex/Texture", "133", "bufferIndex < kMaxAttachments"},
      {"texture-bind-index -1", "src/engine/Vex/Texture", "133", "bufferIndex < kMaxAttachments"},
      {"texture-bind-slot-in-use", "src/engine/Vex/Texture", "134", "!gActiveAttachments[bufferIndex]"},
      {"texture-unbind-unbound", "src/engine/Vex/Texture", "160", "boundBufferIndex >= 0"},
      {"texture-unbind-elsewhere", "src/engine/Vex/Texture", "161", "gActiveFramebuffer == gRTTBuffer"},
      {"texture-two-targets width", "src/engine/Vex/Texture", "332", "t1->width == t2->width"},
      {"texture-two-targets height", "src/engine/Vex/Texture", "333", "t1->height == t2->height"},
      {"texture-generate-null-shader", "src/engine/Vex/AutoPtr", "61", "!\"Attempt to access null autopointer\""},
      {"texture-atlas-empty", "src/engine/Vex/Texture", "280", "textures.size() > 0"},
  };
  ExpectGraphicsInvariantReports(cases);
}

// --- The strip pass

// Times read by every timer: each read is `step` seconds after the one
// before.
struct SteppingTime {
  // Static because the time source is a plain function with no object to carry state. It is not
  // reset between cases, which is harmless where only the difference between two reads counts.
  static inline double now = 0;
  static inline double step = 0;
  // Advances before returning, so any two successive reads are exactly step apart, and a step of 0
  // makes time stand still.
  static double Read() { return now += step; }
};

TEST_F(TextureTest, TheStripPassCoversTheWholeTargetHoweverLongItsStripsTake) {
  // The pass writes its pixel's position: every texel is written once the
  // pass is over, whatever widths its strips took.
  std::unique_ptr<Shader> shader(PassShader("pass_position.jsl", "fragment_color0 = vec4(uv, 0.5, 1.0);"));
  const struct {
    const char* timing;
    double step; // seconds between two reads of the time
    // Growing eightfold from one pixel, strips of 1, 8 and 64 cover 73 columns and leave 227 of
    // 300 for a strip that could be 512 wide, so the last one overshoots. The two-second case is
    // narrower because it takes one strip for each of its 40 columns.
    uint width;
  } cases[] = {
      {"no time at all: a strip of 1, then the rest", 0, 300},
      {"1/8 s a strip: the strips grow eightfold", 0.125, 300},
      {"2 s a strip: every strip is one pixel", 2, 40},
      {"1/4 s a strip: the strips grow fourfold", 0.25, 64},
  };
  for (const auto& c : cases) {
    SteppingTime::step = c.step;
    Timer::SetTimeSource(&SteppingTime::Read);
    std::unique_ptr<Texture> target(Solid(c.width, 2, kBlack));
    Texture::GenerateFromShader(*target, shader.get(), false, 1.0);
    // The stepping source is removed as soon as the pass is over, or later timers in this process
    // would go on reading it.
    Timer::SetTimeSource(nullptr);
    const Pixels pixels = Contents(*target);
    // Mismatches are counted so that a failing case gives one message instead of hundreds.
    int wrong = 0;
    for (uint y = 0; y < 2; ++y)
      for (uint x = 0; x < c.width; ++x) {
        // A fragment is shaded at its centre, hence the half: the two rows give 0.25 and 0.75, or
        // 64 and 191. The constant 128 in blue sets a written texel apart from the black start
        // even where the position is near 0.
        const Rgba expected = {Byte((x + 0.5) / c.width), Byte((y + 0.5) / 2), 128, 255};
        if (!Near(pixels[y * c.width + x], expected)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << c.timing;
    EXPECT_EQ(GetActiveFramebuffer().Get(), 0u) << c.timing;
  }
  // Left as the pass found them: depth test and writes on, no scissor.
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(TextureTest, TheTwoTargetPassWritesBothOutputsAndUnbindsTheSecondFirst) {
  // Each output gets a colour of its own, so swapped or duplicated targets would be caught.
  std::unique_ptr<Shader> shader(
      PassShader("pass_two.jsl", "fragment_color0 = vec4(1, 0, 0, 1);\nfragment_linearDepth = vec4(0, 0, 1, 1);"));
  std::unique_ptr<Texture> first(Solid(8, 4, kBlack)), second(Solid(8, 4, kBlack));
  VexTest::ManualTime time;
  Texture::GenerateFromShader(*first, *second, shader.get(), true, 1.0);
  EXPECT_EQ(Contents(*first), Pixels(32, kRed));
  EXPECT_EQ(Contents(*second), Pixels(32, kBlue));
  // The second target went first, lowering the draw buffers to 1; the other
  // way round the first would leave the count at 2 and the second take it to 0.
  EXPECT_EQ(GetActiveDrawBufferCount(), 1);
  EXPECT_EQ(GetActiveFramebuffer().Get(), 0u);
  int width = 0, height = 0;
  // Level 1 of an 8 x 4 texture is 4 x 2, hence 8 texels. It was black when the target was
  // created, so the colour shows that the chain was rebuilt after the pass.
  EXPECT_EQ(Level(*first, 1, width, height), Pixels(8, kRed)); // mipmaps made of both
  EXPECT_EQ(Level(*second, 1, width, height), Pixels(8, kBlue));
}

// --- Generation and processing

TEST_F(TextureTest, GenerateFillsANewRgbaTextureWithTheShadersColours) {
  // This also writes the file gen_uv.jsl, which the Generate call taking a name depends on below.
  std::unique_ptr<Shader> shader(PassShader("gen_uv.jsl", "fragment_color0 = vec4(uv.x, uv.y, 0.25, 1.0);"));
  VexTest::ManualTime time;
  std::unique_ptr<Texture> byShader(Texture::Generate(4, 2, shader.get()));
  std::unique_ptr<Texture> byName(Texture::Generate(4, 2, "gen_uv.jsl"));
  // Both overloads must give the same result, so the checks are shared.
  for (Texture* texture : {byShader.get(), byName.get()}) {
    EXPECT_EQ(texture->width, 4u);
    EXPECT_EQ(texture->height, 2u);
    EXPECT_EQ(texture->format, EasyGL::TextureFormat::RGBA8);
    const Pixels pixels = Contents(*texture);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_TRUE(Near(pixels[y * 4 + x], {Byte((x + 0.5) / 4), Byte((y + 0.5) / 2), Byte(0.25), 255}))
            << x << ", " << y << ": " << pixels[y * 4 + x];
    // Mipmaps made from what the pass wrote: level 1 (2 x 1) averages 2 x 2 texels.
    int width = 0, height = 0;
    const Pixels level1 = Level(*texture, 1, width, height);
    ASSERT_EQ(level1.size(), 2u);
    // Columns 0 and 1 hold 0.125 and 0.375, which average to 0.25, the (2 * 0 + 1) / 4 expected
    // for x = 0. The rows, 0.25 and 0.75, average to 0.5.
    for (int x = 0; x < 2; ++x)
      EXPECT_TRUE(Near(level1[x], {Byte((2 * x + 1) / 4.0), Byte(0.5), Byte(0.25), 255})) << x << ": " << level1[x];
  }
}

TEST_F(TextureTest, FilterRunsTheShaderOverTheSourceOnItsSampler) {
  std::unique_ptr<Shader> shader(PassShader(
      "filter_swap.jsl", "vec4 c = texture2D(texture, uv);\nfragment_color0 = vec4(c.g, c.r, 1.0 - c.b, 1.0);"));
  // Alpha is 255 throughout, so the source reads the same whether stored with alpha or not. The
  // first texel, (10, 200, 30), should come out as (200, 10, 225).
  const Pixels source = {{10, 200, 30, 255}, {250, 0, 255, 255}, {0, 0, 0, 255}, {90, 60, 30, 255}};
  // The result takes the source's format.
  const std::pair<bool, EasyGL::TextureFormat::Enum> cases[] = {{false, EasyGL::TextureFormat::RGBA8},
                                                                {true, EasyGL::TextureFormat::RGB8}};
  for (const auto& [deleteSource, format] : cases) {
    // Held raw because ownership depends on the case: with deleteSource set, Filter deletes it and
    // it must not be touched again; otherwise the test does.
    Texture* input = FromPixels(2, 2, source, format);
    VexTest::ManualTime time;
    std::unique_ptr<Texture> result(Texture::Filter(input, shader.get(), deleteSource));
    if (!deleteSource) delete input; // the leak check sees a source left behind
    EXPECT_EQ(result->width, 2u);
    EXPECT_EQ(result->height, 2u);
    EXPECT_EQ(result->format, format);
    const Pixels pixels = Contents(*result);
    // Source and result are the same size, so uv falls on texel centres and linear filtering
    // blends no neighbours; that is why each texel can be compared on its own.
    for (std::size_t i = 0; i < source.size(); ++i)
      EXPECT_TRUE(Near(pixels[i], {source[i].g, source[i].r, 255 - source[i].b, 255}))
          << "texel " << i << ": " << pixels[i] << ", source deleted: " << deleteSource;
  }
}

TEST_F(TextureTest, ANormalMapOfAHeightRampLeansAgainstTheSlope) {
  // Heights rising by 16 a texel to the right and by 8 a row, in red only:
  // the luminance map sees 0.299 of each slope.
  Pixels ramp;
  // The steepest corner is 7 * 16 + 7 * 8 = 168, so the ramp never wraps in 8 bits and its slope
  // is the same everywhere inside.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ramp.push_back({x * 16 + y * 8, 0, 0, 255});
  std::unique_ptr<Texture> heights(FromPixels(8, 8, ramp));
  const struct {
    bool luminance;
    float height, cellW, cellH;
  } cases[] = {{false, 1, 1, 1}, {false, 2, 1, 3}, {false, 1, 2, 1}, {true, 1, 1, 1}, {true, 4, 1, 2}};
  VexTest::ManualTime time;
  for (const auto& c : cases) {
    std::unique_ptr<Texture> normals(GenerateNormalMap(heights.get(), c.height, c.luminance, c.cellW, c.cellH));
    ASSERT_EQ(normals->width, 8u);
    ASSERT_EQ(normals->height, 8u);
    // Central differences across cellW texels and cellH rows each way, at an
    // inner texel.
    const double share = c.luminance ? 0.299 : 1.0;
    // The sample distance is cellW on each side, so the height difference spans 2 * cellW texels
    // of 16 / 255 each. With every factor 1 this is 32 / 255 = 0.1255, and slopeY is 16 / 255 =
    // 0.0627.
    const double slopeX = c.height * (2 * c.cellW * 16 / 255.0) * share;
    const double slopeY = c.height * (2 * c.cellH * 8 / 255.0) * share;
    // The normal before scaling is (-slopeX, -slopeY, 2), and the 4 is its z squared. In the first
    // case the length is about 2.0049 and the packed colour is (120, 124, 255).
    const double length = std::sqrt(slopeX * slopeX + slopeY * slopeY + 4);
    const Rgba expected = {Byte(-slopeX / length * 0.5 + 0.5), Byte(-slopeY / length * 0.5 + 0.5),
                           Byte(2 / length * 0.5 + 0.5), 255};
    // Texel (3, 3) is far enough inside: the largest reach, 3 rows, touches rows 0 to 6, so
    // behaviour at the edges plays no part.
    const Rgba got = Contents(*normals)[3 * 8 + 3];
    EXPECT_TRUE(Near(got, expected)) << "luminance " << c.luminance << ", height " << c.height << ", cellW "
                                     << c.cellW << ", cellH " << c.cellH << ": " << got << " for " << expected;
  }
}

TEST_F(TextureTest, AnAtlasPutsEachTilesOwnLevelsSideBySide) {
  // Three 64 x 64 tiles whose every level has a colour of its own (not what
  // a mipmap of the level above would give).
  std::vector<std::unique_ptr<Texture>> tiles;
  // GenerateAtlas takes plain pointers; the tiles stay owned by the vector above and must outlive
  // the call.
  std::vector<Texture*> list;
  // Channels stay within a byte: tile 2 at level 6 gives (200, 180, 155). Red and blue tell the
  // tile and green the level, so a failure shows which of the two was mixed up.
  auto colour = [](int tile, int level) { return Rgba{tile * 100, level * 30, 255 - tile * 50, 255}; };
  for (int j = 0; j < 3; ++j) {
    tiles.emplace_back(Solid(64, 64, kBlack));
    // A 64 x 64 texture has seven levels, the last being 1 x 1.
    for (int level = 0; level <= 6; ++level) {
      const int side = 64 >> level;
      const Rgba c = colour(j, level);
      std::vector<uchar> bytes;
      for (int i = 0; i < side * side; ++i)
        for (int v : {c.r, c.g, c.b, c.a}) bytes.push_back(static_cast<uchar>(v));
      glBindTexture(GL_TEXTURE_2D, tiles.back()->handle);
      // Replaces the contents of a level that already exists, so it relies on Create having
      // allocated the whole mipmap chain.
      glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    }
    list.push_back(tiles.back().get());
  }
  std::unique_ptr<Texture> atlas(Texture::GenerateAtlas(list));
  EXPECT_EQ(atlas->width, 192u);
  EXPECT_EQ(atlas->height, 64u);
  // At level 6 the atlas is 3 x 1, one texel a tile. One level further the three tiles would have
  // to share a texel, so the comparison ends here.
  for (int level = 0; level <= 6; ++level) {
    int width = 0, height = 0;
    const Pixels pixels = Level(*atlas, level, width, height);
    const int side = 64 >> level;
    ASSERT_EQ(width, 3 * side) << "level " << level;
    ASSERT_EQ(height, side) << "level " << level;
    int wrong = 0;
    // Dividing x by the tile's side gives the tile: at level 3, x = 17 is in tile 17 / 8 = 2.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (!(pixels[y * width + x] == colour(x / side, level))) ++wrong;
    EXPECT_EQ(wrong, 0) << "level " << level;
  }
  // At level 3 the tiles are 8 x 8 at x = 0, 8 and 16.
  int width = 0, height = 0;
  const Pixels level3 = Level(*atlas, 3, width, height);
  for (int j = 0; j < 3; ++j) {
    // The first texel of the tile's top row and, below, the last texel of its bottom row: row 7 of
    // a 24-wide image, column 8 * j + 7. A tile shifted by one would fail at one of them.
    EXPECT_EQ(level3[8 * j], colour(j, 3)) << j;
    EXPECT_EQ(level3[7 * 24 + 8 * j + 7], colour(j, 3)) << j;
  }
}

TEST_F(TextureTest, AnAtlasOfTilesOfDifferentSizesIsACriticalError) {
  // The probe's third tile is 4 x 8 or 8 x 16 beside two of 8 x 8, so the odd size stands first in
  // the message. The height case keeps the width equal, or the width message would come instead.
  const std::pair<const char*, const char*> cases[] = {
      {"width", "Atlas texture widths do not match (4 != 8"},
      {"height", "Atlas texture heights do not match (16 != 8"},
  };
  for (const auto& c : cases) {
    SandboxHome home;
    ExpectCritical(RunGraphicsProbe({"texture-atlas-mismatch", c.first}, home), c.second);
  }
}

// --- Capture, files and resources

TEST_F(TextureTest, AScreenCaptureIsOpaqueWithItsFirstRowAtTheTop) {
  // The bottom row red, the top row green, the rest half transparent blue.
  TheRenderer().Clear(V4(0, 0, 1, 0.25f));
  // Clear obeys the scissor box, which confines the next two clears to one row each. OpenGL counts
  // rows from the bottom, so y = 0 is the bottom row.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, kWindowWidth, 1);
  TheRenderer().Clear(V4(1, 0, 0, 0.5f));
  glScissor(0, kWindowHeight - 1, kWindowWidth, 1);
  TheRenderer().Clear(V4(0, 1, 0, 0));
  // Turned off again before the capture, and so that later drawing is not confined to the top row.
  glDisable(GL_SCISSOR_TEST);
  // An alpha of 0.25 reads back as 64. Were the window without alpha, every pixel would read as
  // opaque and the count at the end would prove nothing.
  ASSERT_EQ(Pixel(5, kWindowHeight / 2), (Rgba{0, 0, 255, 64})) << "the window keeps no alpha to force";
  std::unique_ptr<Texture> capture(Texture::ScreenCapture());
  ASSERT_EQ(capture->width, static_cast<uint>(kWindowWidth));
  ASSERT_EQ(capture->height, static_cast<uint>(kWindowHeight));
  const Pixels pixels = Contents(*capture);
  // Element 0 is the top left corner although OpenGL's first row is the bottom one, so the capture
  // has to turn the rows over.
  EXPECT_EQ(pixels[0], kGreen);
  EXPECT_EQ(pixels[kWindowWidth - 1], kGreen);
  EXPECT_EQ(pixels[static_cast<std::size_t>(kWindowHeight - 1) * kWindowWidth], kRed);
  EXPECT_EQ(pixels[static_cast<std::size_t>(kWindowHeight / 2) * kWindowWidth + 5], kBlue);
  int translucent = 0;
  // The comparison adds 1 for each pixel that is not fully opaque.
  for (const Rgba& p : pixels) translucent += p.a != 255;
  EXPECT_EQ(translucent, 0);
}

// A 3 x 2 texture with translucent pixels, rows told apart.
const Pixels kPicture = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0},
                         {10, 20, 30, 40}, {200, 100, 50, 255}, {1, 2, 3, 4}};

// The picture as saved: opaque unless kept, rows reversed when flipped.
Pixels AsSaved(bool keepAlpha, bool flip) {
  Pixels pixels = kPicture;
  if (!keepAlpha)
    for (Rgba& p : pixels) p.a = 255;
  // Three is one row of the picture, and with two rows a rotation by one row is the same as
  // reversing them. A taller picture would need a real reversal.
  if (flip) std::rotate(pixels.begin(), pixels.begin() + 3, pixels.end());
  return pixels;
}

// Walks rows first, from the image's top left, to give the same order as Pixels and allow a direct
// comparison.
Pixels ImagePixels(const sf::Image& image) {
  Pixels pixels;
  for (unsigned y = 0; y < image.getSize().y; ++y)
    for (unsigned x = 0; x < image.getSize().x; ++x) {
      const sf::Color c = image.getPixel(x, y);
      pixels.push_back({c.r, c.g, c.b, c.a});
    }
  return pixels;
}

TEST_F(TextureTest, SaveToFileWritesTheImageByItsExtensionWithAlphaAndRowsAsAsked) {
  std::unique_ptr<Texture> texture(FromPixels(3, 2, kPicture));
  TempDir folder;
  const struct {
    const char* name;
    bool keepAlpha, flip;
    // The leading bytes that identify the format. TGA has no such signature, so it is null and the
    // check is skipped.
    const char* magic;
  } cases[] = {
      {"kept.png", true, false, "\x89PNG"},
      {"opaque.png", false, false, "\x89PNG"},
      {"flipped.png", true, true, "\x89PNG"},
      {"both.png", false, true, "\x89PNG"},
      {"kept.tga", true, false, nullptr},
      {"opaque.bmp", false, false, "BM"},
  };
  for (const auto& c : cases) {
    const std::string path = folder / c.name;
    texture->SaveToFile(path, false, c.keepAlpha, c.flip);
    const std::string bytes = ReadFile(path);
    if (c.magic) {
      EXPECT_EQ(bytes.substr(0, std::string(c.magic).size()), c.magic) << c.name;
    }
    sf::Image image;
    // Decoding with SFML rather than the engine's own loader keeps a mistake made alike in saving
    // and loading from cancelling out.
    ASSERT_TRUE(image.loadFromFile(path)) << c.name;
    EXPECT_EQ(ImagePixels(image), AsSaved(c.keepAlpha, c.flip)) << c.name;
  }
  // Into the resource folder's "textures/", and back as a resource.
  fs::create_directories(GameFolder() + "/textures");
  // With the second argument true the name is taken relative to the resource folder's textures,
  // where before it was a path on disk.
  texture->SaveToFile("saved.png", true, true, false);
  std::unique_ptr<Texture> loaded(Texture::LoadFromResource("saved.png", true));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->width, 3u);
  EXPECT_EQ(loaded->height, 2u);
  EXPECT_EQ(loaded->format, EasyGL::TextureFormat::RGBA8);
  EXPECT_EQ(Contents(*loaded), kPicture);
  // The same file reached the other way: with false, the caller spells out the folder in the path.
  std::unique_ptr<Texture> byPath(Texture::LoadFromResource("textures/saved.png", false));
  ASSERT_TRUE(byPath);
  EXPECT_EQ(Contents(*byPath), kPicture);

  // A folder that is not there: the image writer says so, nothing is made.
  texture->SaveToFile(folder / "missing/saved.png", false, true, false);
  EXPECT_FALSE(FileExists(folder / "missing/saved.png"));
}

TEST_F(TextureTest, AMissingTextureIsNullSilentlyAndAnUndecodableOneIsEmpty) {
  // The number of log entries is compared before and after, which is how the silence of a missing
  // texture is proved.
  const uint before = ProgramLog::GetEntries();
  EXPECT_EQ(Texture::LoadFromResource("no-such-texture.png", true), nullptr);
  EXPECT_EQ(Texture::LoadFromResource("textures/no-such-texture.png", false), nullptr);
  EXPECT_EQ(ProgramLog::GetEntries(), before);

  fs::create_directories(GameFolder() + "/textures");
  // Plain text, an empty file, and a PNG signature with no image after it, which passes a check of
  // the type and fails only on decoding.
  for (const std::string& bytes : {std::string("not an image at all"), std::string(), std::string("\x89PNG\r\n\x1a\n", 8)}) {
    WriteFile(GameFolder() + "/textures/broken.png", bytes);
    std::unique_ptr<Texture> texture(Texture::LoadFromResource("broken.png", true));
    // A missing file gives null, while one that cannot be decoded gives an object of size 0 x 0,
    // so callers who test for null alone do not notice the second case.
    ASSERT_TRUE(texture) << bytes.size() << " bytes";
    EXPECT_EQ(texture->width, 0u);
    EXPECT_EQ(texture->height, 0u);
    ExpectNoGLError("after an undecodable texture");
  }
}

TEST_F(TextureTest, ATextureOrFontResourceThatCannotBeReadIsACriticalError) {
  // An archive cut off after its first entry: the others are listed, and
  // their bytes are not there.
  TempDir folder;
  // The first entry stays whole; the other two carry bodies of 64 bytes each, long enough for the
  // cut to fall into them.
  const std::string whole = RawArchive(
      {{"readme.txt", "cut"}, {"textures/cut.png", std::string(64, 'x')}, {"fonts/cut.ttf", std::string(64, 'y')}});
  WriteFile(folder / "resources.bin", whole.substr(0, whole.size() - 120));
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"texture-load", "cut.png"}, "Failed to read texture textures/cut.png"},
      {{"font-load", "fonts/cut.ttf"}, "Failed to load font fonts/cut.ttf"},
  };
  for (const auto& c : cases) {
    SandboxHome home;
    ChildOptions options = DisplayOptions(home);
    // The child is started in the folder holding the truncated archive, so that this is the
    // resources.bin it finds. RunGraphicsProbe is given no working directory, hence RunChild here.
    options.workingDir = folder.Path();
    std::vector<std::string> argv = {HelperPath("graphics_probe")};
    argv.insert(argv.end(), c.first.begin(), c.first.end());
    ExpectCritical(RunChild(argv, options), c.second);
  }
}

TEST_F(TextureTest, ATextureSavedThroughTheSerializerLoadsBackEqual) {
  std::unique_ptr<Texture> texture(FromPixels(3, 2, kPicture));
  LocationMemory stream;
  SaveObject(*texture, stream, 7);
  // Width and height compact, the format's 4 bytes, the pixels' count and bytes.
  const std::string expected = std::string("\x07\0\0\0\x03\x02\x58\x80\0\0\x18", 11);
  // The final byte of the header, 0x18, is 24: the 3 * 2 * 4 bytes of pixels that have to follow
  // it.
  ASSERT_GE(stream.data.size, expected.size() + 24);
  // Both strings are built with an explicit length, because the record contains zero bytes that
  // would otherwise end them early.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.data.data), expected.size()), expected);

  Texture loaded;
  ASSERT_TRUE(LoadObject(loaded, stream, 0));
  EXPECT_EQ(loaded.width, 3u);
  EXPECT_EQ(loaded.height, 2u);
  EXPECT_EQ(loaded.format, EasyGL::TextureFormat::RGBA8);
  EXPECT_EQ(Contents(loaded), kPicture);

  // Through an owning pointer: no class id, a new texture.
  struct Holder {
    AutoPtr<Texture> texture;
  };
  Holder saved, again;
  // The owning pointer takes over the new texture, so nothing here deletes it.
  saved.texture = FromPixels(3, 2, kPicture);
  LocationMemory pointerStream;
  {
    // The inner scope destroys the saver before a loader is opened on the same stream.
    AutoPtr<Serializer> saver(CreateSaver(pointerStream, 0));
    Serialize(saved.texture, *saver);
  }
  AutoPtr<Serializer> loader(CreateLoader(pointerStream));
  Serialize(again.texture, *loader);
  // Checked before the pointer is followed, so that a failed load is reported and not
  // dereferenced.
  ASSERT_TRUE(loader->IsValid());
  ASSERT_TRUE(again.texture);
  EXPECT_EQ(Contents(*again.texture), kPicture);
}

TEST_F(TextureTest, AStoredTextureWithTooFewPixelsUploadsNothing) {
  // 3 x 2 claimed, 20 bytes of pixels given.
  const std::string record = std::string("\0\0\0\0\x03\x02\x58\x80\0\0\x14", 11) + std::string(20, '\x7F');
  // The record claims 0x14, or 20, bytes of pixels where 3 x 2 in RGBA needs 24. The rest is well
  // formed, so the shortage alone makes the load fail.
  LocationMemory stream(Array<uchar>(reinterpret_cast<const uchar*>(record.data()), static_cast<uint>(record.size())));
  Texture texture;
  EXPECT_FALSE(LoadObject(texture, stream, 0));
  EXPECT_EQ(texture.handle, 0u);
  // The stored width of 3 must not be left on the object: after a failed load the texture looks as
  // it did when constructed.
  EXPECT_EQ(texture.width, 0u);
}

} // namespace
