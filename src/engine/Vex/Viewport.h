#pragma once

#include <Vex/Vector.h>

namespace Vex {

// A rectangle of the window (or of a render target) in pixels. Viewports
// form a stack of at most 100 whose top is the active one (GetViewport).
//
// In a window viewport y runs downwards from the window's top edge, and
// Use mirrors the OpenGL viewport against the window height; in any other
// viewport y runs upwards, as OpenGL's does.
class Viewport {
public:
  V2 position; // lower corner, pixels
  V2 size;     // width and height, pixels
  bool isWindow;

  // Becomes the bottom of the stack when the stack is empty.
  explicit Viewport(bool isWindow = false);
  // Popped when it is on top of the stack.
  ~Viewport();
  Viewport(const Viewport&) = delete;
  Viewport& operator=(const Viewport&) = delete;

  // Neither changes the OpenGL viewport: call Use for that.
  void PushActive();
  // This viewport must be on top.
  void PopActive();

  // Sets the OpenGL viewport to this rectangle (values truncated).
  Viewport* Use();
  // Sets the active renderer's projection so that drawing coordinates are
  // this viewport's pixels (y downwards in a window viewport).
  void LoadMatrix() const;

  // Normalised rectangle coordinates (0 to 1) to pixels, and back.
  V2 Transform(const V2& p) const;
  V2 InvTransform(const V2& p) const;
  // Normalised device coordinates (-1 to 1, y up) to pixels, and back.
  V2 FromNDC(const V2& p) const;
  V2 ToNDC(const V2& p) const;
};

// The top of the stack, or null.
Viewport* GetViewport();

} // namespace Vex
