#include <Vex/Font.h>

#include <Vex/Array.h>
#include <Vex/Assert.h>
#include <Vex/AutoPtr.h>
#include <Vex/Camera.h>
#include <Vex/Location.h>
#include <Vex/ProgramLog.h>
#include <Vex/Renderer.h>
#include <Vex/Viewport.h>
#include <Vex/Window.h>

#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cmath>
#include <locale>
#include <vector>

namespace Vex {
namespace {

// Never destroyed: a font that lives until the process ends still finds it.
std::vector<Font*>& FontStack() {
  static std::vector<Font*>* stack = new std::vector<Font*>();
  return *stack;
}

// The bytes of every font file loaded, for the rest of the process.
std::vector<Array<uchar>*>& KeptFontFiles() {
  static std::vector<Array<uchar>*>* files = new std::vector<Array<uchar>*>();
  return *files;
}

// Every text object starts at character size 30 and then takes the font's.
void SetUpText(sf::Text& text, const std::string& string, const Font& font, float scale) {
  text.setString(sf::String(string, std::locale()));
  text.setFont(font);
  text.setCharacterSize(static_cast<unsigned>(std::max(font.size, 0)));
  text.setScale(scale, scale);
}

// The renderer's caches made true for the graphics library, which draws from
// client memory with the fixed-function pipeline.
void PrepareForText(Renderer& renderer) {
  for (uint i = 0; i < 4; ++i) renderer.DisableAttribArray(i);
  renderer.BindVertexBuffer(EasyGL::Buffer(0))->BindIndexBuffer(EasyGL::Buffer(0))->SetShaderFF();
}

// A colour component times 255, truncated, within 0 to 255.
sf::Uint8 Channel(float value) {
  const float scaled = value * 255;
  if (!(scaled > 0)) return 0;
  if (scaled >= 255) return 255;
  return static_cast<sf::Uint8>(scaled);
}

// Places the text (at (0, 0) until now) at the floored position, less the
// left and top of its bounds when aligned, in the colour, and draws it into
// the window between the window's save and restore of the OpenGL states.
void DrawIntoWindow(sf::Text& text, const V2& position, const V3& rgb, float alpha, bool alignToBounds) {
  float x = std::floor(position.x), y = std::floor(position.y);
  if (alignToBounds) {
    const sf::FloatRect bounds = text.getGlobalBounds();
    x -= bounds.left;
    y -= bounds.top;
  }
  text.setPosition(x, y);
  text.setFillColor(sf::Color(Channel(rgb.x), Channel(rgb.y), Channel(rgb.z), Channel(alpha)));
  Window* window = GetWindow();
  if (!window) return;
  window->pushGLStates();
  window->draw(text);
  window->popGLStates();
}

} // namespace

// --- Font

Font::Font() {
  if (FontStack().empty()) PushActive();
}

Font::Font(const std::string& path, int size_) {
  if (FontStack().empty()) PushActive();
  LoadFromFile(path, size_);
}

Font::~Font() {
  // Wherever it stands: an entry left behind would name a destroyed font.
  std::vector<Font*>& stack = FontStack();
  stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

void Font::LoadFromFile(const std::string& path, int size_) {
  AutoPtr<Array<uchar>> bytes(LocationResource(path).Read());
  if (!bytes) ProgramLog::Critical("Failed to load font " + path);
  Array<uchar>* kept = bytes.Release();
  KeptFontFiles().push_back(kept);
  loadFromMemory(kept->data, kept->size);
  size = size_;
}

int Font::GetSize() const { return size; }

void Font::PushActive() {
  std::vector<Font*>& stack = FontStack();
  if (!(stack.size() < 100)) VEX_ASSERT_FAILURE("src/engine/Vex/Font", 80, "gFontStack.size() < 100");
  stack.push_back(this);
}

void Font::PopActive() {
  std::vector<Font*>& stack = FontStack();
  if (!(!stack.empty())) VEX_ASSERT_FAILURE("src/engine/Vex/Font", 85, "!gFontStack.empty()");
  if (!(stack.back() == this)) VEX_ASSERT_FAILURE("src/engine/Vex/Font", 86, "gFontStack.back() == this");
  stack.pop_back();
}

Font* GetFont() {
  std::vector<Font*>& stack = FontStack();
  if (!(!stack.empty())) VEX_ASSERT_FAILURE("src/engine/Vex/Font", 18, "!gFontStack.empty()");
  return stack.back();
}

void Font::GetStringSize(const std::string& text, float& width, float& height, float scale) const {
  sf::Text measured;
  SetUpText(measured, text, *this, scale);
  const sf::FloatRect bounds = measured.getGlobalBounds();
  width = bounds.width;
  height = bounds.height;
}

V2 Font::GetStringSize(const std::string& text, float scale) const {
  V2 size_;
  GetStringSize(text, size_.x, size_.y, scale);
  return size_;
}

// --- TextBuffer

TextBuffer::TextBuffer(const std::string& text, const Font& font, float scale) { SetUpText(*this, text, font, scale); }

V2 TextBuffer::GetSize() const {
  const sf::FloatRect bounds = getGlobalBounds();
  return V2(bounds.width, bounds.height);
}

void TextBuffer::Draw(const V2& position, const V3& rgb, float alpha, bool alignToBounds) {
  PrepareForText(*GetRenderer());
  DrawIntoWindow(*this, position, rgb, alpha, alignToBounds);
  setPosition(0, 0);
}

// --- The renderer's text

Renderer* Renderer::DrawText(const Font& font, const std::string& text, const V2& position, float scale, const V3& rgb,
                             float alpha, bool alignToBounds) {
  PrepareForText(*this);
  sf::Text drawn;
  SetUpText(drawn, text, font, scale);
  // Measuring loads the text's glyphs, which may grow the glyph page (a new
  // texture, smooth again): the filtering is set once they are in.
  drawn.getGlobalBounds();
  const_cast<sf::Texture&>(font.getTexture(drawn.getCharacterSize())).setSmooth(scale != 1);
  DrawIntoWindow(drawn, position, rgb, alpha, alignToBounds);
  return this;
}

Renderer* Renderer::DrawTextWorld(const Font& font, const std::string& text, const V3& worldPosition, float scale,
                                  const V3& rgb, float alpha, bool alignToBounds) {
  const V3 projected = GetCameraSafe()->Project(worldPosition);
  Viewport* viewport = GetViewport();
  if (projected.z < 0 || !viewport) return this;
  const V2 centre = viewport->FromNDC(V2(projected.x, projected.y));
  return DrawText(font, text, centre - font.GetStringSize(text, scale) * 0.5f, scale, rgb, alpha, alignToBounds);
}

} // namespace Vex
