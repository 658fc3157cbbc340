#pragma once

// What the toolkit reads from and does to the program around it: the frame
// time, the window's size and the renderer's scissor rectangles. The
// platform's host reads the active program, the input source's window size
// and the active renderer; a tree can run without a window under a host of
// its own (tests, benchmarks).

#include <Vex/Vector.h>

class UIHost {
public:
  virtual ~UIHost() {}
  // Seconds the last frame took.
  virtual float GetFrameTime() = 0;
  // The window's client size in pixels.
  virtual Vex::V2 GetWindowSize() = 0;
  // A scissor rectangle in window pixels, origin bottom left.
  virtual void PushScissor(const Vex::V2& position, const Vex::V2& size) = 0;
  virtual void PopScissor() = 0;
};

// The host set by SetUIHost, else the platform's.
UIHost* GetUIHost();
// Null puts the platform's host back. The caller keeps ownership.
void SetUIHost(UIHost* host);
// The platform's host: the active program's frameTime (0 without one), the
// input source's window size and, where the build has a renderer, the
// active renderer's scissor stack (none elsewhere).
UIHost* GetPlatformUIHost();
