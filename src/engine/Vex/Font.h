#pragma once

#include <Vex/Vector.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Text.hpp>

#include <string>

namespace Vex {

// A font face of the graphics library loaded from a resource, with the
// character size (pixels) every text made with it is drawn at. The font
// file's bytes stay allocated for the rest of the process: glyphs are read
// from them on demand.
//
// Fonts form a stack of at most 100 whose top is GetFont(); the first font
// constructed while the stack is empty becomes its bottom entry. Text is
// measured and placed in the window's pixels, y down from the top edge.
class Font : public sf::Font {
public:
  int size = 12;

  // No face loaded.
  Font();
  // Loads the resource at path (used as it is).
  Font(const std::string& path, int size);
  // Leaves the stack (silently).
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // A resource that cannot be read is a critical error; a face that the
  // graphics library cannot use is reported by that library, and the font
  // then has none.
  void LoadFromFile(const std::string& path, int size);
  int GetSize() const;

  void PushActive();
  // This font must be on top.
  void PopActive();

  // The width and height of the text's bounding rectangle at this font's
  // size, scaled by scale.
  void GetStringSize(const std::string& text, float& width, float& height, float scale) const;
  V2 GetStringSize(const std::string& text, float scale) const;
};

// The top of the font stack; an empty stack stops the program.
Font* GetFont();

// A text prepared once (the string through the global locale, the font,
// its size and a scale) to be measured and drawn any number of times.
class TextBuffer : public sf::Text {
public:
  TextBuffer(const std::string& text, const Font& font, float scale);

  // The bounding rectangle's width and height at the buffer's scale.
  V2 GetSize() const;
  // Draws it into the window at the floored position (its visible glyphs
  // starting there when alignToBounds), in the colour; its position is
  // (0, 0) again afterwards. Leaves the glyphs' filtering as it is.
  void Draw(const V2& position, const V3& rgb, float alpha, bool alignToBounds);
};

} // namespace Vex
