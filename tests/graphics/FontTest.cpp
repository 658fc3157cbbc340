#include "GraphicsSupport.h"

#include <Vex/Camera.h>
#include <Vex/Font.h>
#include <Vex/GL.h>
#include <Vex/Mesh.h>
#include <Vex/Renderer.h>
#include <Vex/Shader.h>

#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

const char* const kInterfaceFont = "fonts/menus.ttf";

// A rectangle of the window in its own pixels (y down from the top edge).
struct Box {
  int left, top, right, bottom; // right and bottom inclusive; left > right when empty
};

class FontTest : public GraphicsTest {
protected:
  // The back buffer, row 0 at the top of the window.
  static std::vector<Rgba> WindowPixels() {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(kWindowWidth) * kWindowHeight * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<Rgba> pixels(static_cast<std::size_t>(kWindowWidth) * kWindowHeight);
    for (int y = 0; y < kWindowHeight; ++y)
      for (int x = 0; x < kWindowWidth; ++x) {
        const unsigned char* p = &bytes[(static_cast<std::size_t>(kWindowHeight - 1 - y) * kWindowWidth + x) * 4];
        pixels[static_cast<std::size_t>(y) * kWindowWidth + x] = {p[0], p[1], p[2], p[3]};
      }
    return pixels;
  }
  // Where anything but black was drawn.
  static Box Drawn(const std::vector<Rgba>& pixels) {
    Box box = {kWindowWidth, kWindowHeight, -1, -1};
    for (int y = 0; y < kWindowHeight; ++y)
      for (int x = 0; x < kWindowWidth; ++x) {
        const Rgba& p = pixels[static_cast<std::size_t>(y) * kWindowWidth + x];
        if (p.r == 0 && p.g == 0 && p.b == 0) continue;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
      }
    return box;
  }
  static void ClearWindow() { TheRenderer().Clear(V4(0, 0, 0, 1)); }

  // What the graphics library itself draws for the text at an integral
  // position, as the engine sets it up: the reference for where text goes.
  static std::vector<Rgba> Reference(const Font& font, const std::string& text, float x, float y, float scale) {
    ClearWindow();
    sf::Text reference(text, font, 30);
    reference.setCharacterSize(static_cast<unsigned>(font.size));
    reference.setScale(scale, scale);
    reference.setPosition(x, y);
    TheWindow().pushGLStates();
    TheWindow().draw(reference);
    TheWindow().popGLStates();
    return WindowPixels();
  }
  static bool IsSmooth(const Font& font) { return font.getTexture(static_cast<unsigned>(font.size)).isSmooth(); }
};

// --- The font stack

TEST_F(FontTest, TheFirstDefaultFontIsTheCurrentFontAtSize12) {
  Font first;
  EXPECT_EQ(GetFont(), &first);
  EXPECT_EQ(first.GetSize(), 12);
  Font second;
  EXPECT_EQ(GetFont(), &first); // the stack was not empty
  second.PushActive();
  EXPECT_EQ(GetFont(), &second);
  second.PopActive();
  EXPECT_EQ(GetFont(), &first);

  Font loaded(kInterfaceFont, 20);
  EXPECT_EQ(loaded.GetSize(), 20);
  EXPECT_EQ(loaded.getInfo().family, "DejaVu Sans");
  EXPECT_EQ(GetFont(), &first);
}

TEST_F(FontTest, AFontLeavesTheStackWhereverItStandsWhenDestroyed) {
  std::unique_ptr<Font> bottom(new Font());
  Font top;
  top.PushActive();
  bottom->PushActive();
  top.PushActive(); // [bottom, top, bottom, top]
  bottom.reset();
  EXPECT_EQ(GetFont(), &top);
  top.PopActive();
  top.PopActive();
  // The stack is empty: the next font is its bottom entry (a destroyed font
  // left on it would be the current font instead).
  {
    Font next;
    EXPECT_EQ(GetFont(), &next);
  }
  // Empty again: a font loaded from a resource becomes the bottom entry too.
  Font loaded(kInterfaceFont, 14);
  EXPECT_EQ(GetFont(), &loaded);
  EXPECT_EQ(loaded.GetSize(), 14);
}

TEST_F(FontTest, StackMisuseAndAFontThatCannotBeReadEndTheProgram) {
  const InvariantCase cases[] = {
      {"font-get-empty", "src/engine/Vex/Font", "18", "!gFontStack.empty()"},
      {"font-push-full", "src/engine/Vex/Font", "80", "gFontStack.size() < 100"},
      {"font-pop-empty", "src/engine/Vex/Font", "85", "!gFontStack.empty()"},
      {"font-pop-not-top", "src/engine/Vex/Font", "86", "gFontStack.back() == this"},
  };
  ExpectGraphicsInvariantReports(cases);
  SandboxHome home;
  ExpectCritical(RunGraphicsProbe({"font-load", "fonts/no-such-font.ttf"}, home),
                 "Failed to load font fonts/no-such-font.ttf");
}

// --- Measuring

TEST_F(FontTest, StringSizesScaleWithTheTextAndAreZeroForNothing) {
  Font font(kInterfaceFont, 16);
  for (const std::string text : {"Veldra", "W", "a longer label, with gjpqy", "line one\nline two"}) {
    const V2 one = font.GetStringSize(text, 1), two = font.GetStringSize(text, 2);
    EXPECT_GT(one.x, 0) << text;
    EXPECT_GT(one.y, 0) << text;
    EXPECT_EQ(two, one * 2.0f) << text;
    float width = -1, height = -1;
    font.GetStringSize(text, width, height, 0.5f);
    EXPECT_EQ(V2(width, height), one * 0.5f) << text;
    EXPECT_EQ(TextBuffer(text, font, 2).GetSize(), two) << text;
  }
  EXPECT_EQ(font.GetStringSize("", 1), V2(0, 0));
  EXPECT_EQ(font.GetStringSize("", 3), V2(0, 0));
  EXPECT_GT(font.GetStringSize("Veldra Veldra", 1).x, font.GetStringSize("Veldra", 1).x);
  EXPECT_LT(font.GetStringSize("two\nlines", 1).x, font.GetStringSize("two lines", 1).x);
  EXPECT_GT(font.GetStringSize("two\nlines", 1).y, font.GetStringSize("two lines", 1).y);
  // At the font's size: a larger size, a larger text.
  Font larger(kInterfaceFont, 32);
  EXPECT_NEAR(larger.GetStringSize("Veldra", 1).y / font.GetStringSize("Veldra", 1).y, 2, 0.2);
}

// --- Drawing

TEST_F(FontTest, ATextBufferDrawsAtTheFlooredPositionAndThenStandsAtTheOrigin) {
  Font font(kInterfaceFont, 24);
  // Off first, so that a buffer that changed the filtering would show.
  TheRenderer().DrawText(font, "x", V2(0, 0), 1, V3(1, 1, 1), 1, false);
  ASSERT_FALSE(IsSmooth(font));
  for (float scale : {1.0f, 2.0f}) {
    TextBuffer buffer("Buffered", font, scale);
    const V2 size = buffer.GetSize();
    ClearWindow();
    buffer.Draw(V2(10.5f, 3.9f), V3(1, 1, 1), 1, false);
    const std::vector<Rgba> drawn = WindowPixels();
    EXPECT_EQ(buffer.getPosition(), sf::Vector2f(0, 0)) << scale;
    EXPECT_EQ(buffer.GetSize(), size) << scale;
    EXPECT_FALSE(IsSmooth(font)) << scale;
    EXPECT_LE(Drawn(drawn).left, Drawn(drawn).right) << "nothing drawn at scale " << scale;
    EXPECT_TRUE(drawn == Reference(font, "Buffered", 10, 3, scale)) << "at scale " << scale;
    EXPECT_FALSE(drawn == Reference(font, "Buffered", 11, 4, scale)) << "at scale " << scale;
  }
}

TEST_F(FontTest, DrawTextFloorsThePositionAndSmoothsTheGlyphsOnlyWhenScaled) {
  Font font(kInterfaceFont, 48);
  // Glyphs never drawn before in each case; the later ones grow the glyph
  // page, which starts smooth again when it grows.
  const struct {
    const char* text;
    float scale;
    bool smooth;
  } cases[] = {
      {"Hi", 1, false},
      {"Wk", 2, true},
      {"abcdefghjlmnopqrstuvwxyz", 1, false},
      {"ABCDEFGJKLMNOPQRSTUVXYZ0123456789", 2, true},
      {"!#$%&()*+,-./:;<=>?@[]^_{|}~", 1, false},
  };
  int grown = 0;
  for (const auto& c : cases) {
    const sf::Vector2u pageBefore = font.getTexture(48).getSize();
    ClearWindow();
    TheRenderer().DrawText(font, c.text, V2(10.7f, 20.2f), c.scale, V3(1, 1, 1), 1, false);
    const std::vector<Rgba> drawn = WindowPixels();
    grown += font.getTexture(48).getSize() != pageBefore;
    EXPECT_EQ(IsSmooth(font), c.smooth) << c.text;
    EXPECT_TRUE(drawn == Reference(font, c.text, 10, 20, c.scale)) << c.text;
  }
  EXPECT_GE(grown, 1) << "the glyph page never grew: the cases no longer show a grown page's smoothing";
}

TEST_F(FontTest, AlignedTextStartsItsVisibleGlyphsAtThePosition) {
  Font font(kInterfaceFont, 40);
  // Scaled glyphs of a smooth page (DrawText makes scaled glyphs smooth; a
  // buffer leaves the page as the library made it, smooth) bleed a pixel
  // out through their filtering.
  const struct {
    const char* text;
    float scale;
    bool buffer;
    int bleed;
  } cases[] = {{"H", 1, false, 0}, {"Tall", 2, false, 1}, {"H", 1, true, 0}, {"jog", 1, true, 0}, {"jog", 3, true, 1}};
  for (const auto& c : cases) {
    ClearWindow();
    if (c.buffer)
      TextBuffer(c.text, font, c.scale).Draw(V2(30.6f, 40.2f), V3(1, 1, 1), 1, true);
    else
      TheRenderer().DrawText(font, c.text, V2(30.6f, 40.2f), c.scale, V3(1, 1, 1), 1, true);
    const Box box = Drawn(WindowPixels());
    const std::string what = c.text + std::string(c.buffer ? " (buffer)" : "") + " at scale " +
                             std::to_string(c.scale);
    EXPECT_TRUE(box.left <= 30 && box.left >= 30 - c.bleed) << what << ": " << box.left;
    EXPECT_TRUE(box.top <= 40 && box.top >= 40 - c.bleed) << what << ": " << box.top;
  }
  // Not aligned, the glyphs start below and right of the position.
  ClearWindow();
  TheRenderer().DrawText(font, "H", V2(30, 40), 1, V3(1, 1, 1), 1, false);
  const Box box = Drawn(WindowPixels());
  EXPECT_GT(box.left, 30);
  EXPECT_GT(box.top, 40);
}

TEST_F(FontTest, TextColoursAreTheComponentsTimes255Truncated) {
  Font font(kInterfaceFont, 64);
  const struct {
    const char* what;
    V3 colour;
    Rgba drawn;
  } cases[] = {
      {"127.5 and 63.75: truncated, not rounded", V3(0.5f, 1.0f, 0.25f), {127, 255, 63, 255}},
      {"nothing of red, 254.745 of blue", V3(0.0f, 1.0f, 0.999f), {0, 255, 254, 255}},
      {"outside a byte: held within 0 to 255", V3(-0.5f, 1.5f, 0.0f), {0, 255, 0, 255}},
  };
  for (const auto& c : cases)
    for (bool buffer : {false, true}) {
      ClearWindow();
      if (buffer)
        TextBuffer("I", font, 1).Draw(V2(100, 100), c.colour, 1, true);
      else
        TheRenderer().DrawText(font, "I", V2(100, 100), 1, c.colour, 1, true);
      const std::vector<Rgba> pixels = WindowPixels();
      const Box box = Drawn(pixels);
      const Rgba middle = pixels[static_cast<std::size_t>((box.top + box.bottom) / 2) * kWindowWidth +
                                 (box.left + box.right) / 2];
      EXPECT_EQ(middle, c.drawn) << c.what << (buffer ? " (buffer)" : " (DrawText)");
    }
}

TEST_F(FontTest, WorldTextIsCentredOnItsPointAndNotDrawnBehindTheCamera) {
  Font font(kInterfaceFont, 20);
  std::unique_ptr<Camera> camera(CreateCamera()); // at the origin, looking along +z
  camera->Push();
  TheRenderer().DrawTextWorld(font, "Behind", V3(0, 0, -5), 1, V3(1, 1, 1), 1, true);
  const Box nothing = Drawn(WindowPixels());
  EXPECT_GT(nothing.left, nothing.right) << "drawn from behind the camera";

  // Centred on where the camera shows the point in the window's viewport.
  for (const V3& point : {V3(0, 0, 5), V3(-1, 1, 5), V3(2, -0.5f, 10)}) {
    ClearWindow();
    TheRenderer().DrawTextWorld(font, "Ahead", point, 1, V3(1, 1, 1), 1, true);
    const Box box = Drawn(WindowPixels());
    const V3 ndc = camera->Project(point);
    const V2 centre = TheWindow().viewport.FromNDC(V2(ndc.x, ndc.y));
    EXPECT_NEAR((box.left + box.right + 1) / 2.0, centre.x, 1.5) << point;
    EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, centre.y, 1.5) << point;
  }
  camera->Pop();
}

TEST_F(FontTest, TheRenderersCachesStayTrueAcrossTextAndAMeshDrawsRightAfter) {
  Font font(kInterfaceFont, 20);
  std::unique_ptr<Mesh> mesh(new Mesh());
  mesh->AddVertex(100, 100, 0);
  mesh->AddVertex(200, 100, 0);
  mesh->AddVertex(100, 200, 0);
  mesh->AddTriangle(0, 1, 2);
  std::unique_ptr<Shader> shader(CreateShader("vert_notransform.jsl", "frag_gen_normalmap.jsl"));
  for (bool buffer : {false, true}) {
    // Attribute arrays on, the mesh's buffers bound, a program current.
    TheRenderer().DrawMesh(*mesh);
    shader->Bind();
    if (buffer)
      TextBuffer("Cached", font, 1).Draw(V2(300, 300), V3(1, 1, 1), 1, false);
    else
      TheRenderer().DrawText(font, "Cached", V2(300, 300), 2, V3(1, 1, 1), 1, false);
    const char* what = buffer ? "TextBuffer::Draw" : "DrawText";
    for (GLuint i = 0; i < 4; ++i) {
      GLint enabled = -1;
      glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
      EXPECT_EQ(enabled, 0) << what << ", attribute array " << i;
    }
    GLint value = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0) << what;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0) << what;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0) << what;
    EXPECT_EQ(Shader::GetCurrentProgram().Get(), 0u) << what;

    // The mesh's arrays and buffers go back on through the caches.
    ClearWindow();
    TheRenderer().DrawMesh(*mesh);
    EXPECT_EQ(Pixel(120, 120), kWhite) << what;
    EXPECT_EQ(Pixel(190, 190), kBlack) << what;
  }
}

} // namespace
