#pragma once

#include <Vex/Types.h>
#include <Vex/Viewport.h>

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>

#include <string>

namespace Vex {

// What the window reports to the main loop; every other event of the window
// system is dropped.
struct WindowEvent {
  enum Type { Closed, Resized, LostFocus, GainedFocus, KeyPressed, MouseWheel };

  Type type = Closed;
  uint width = 0, height = 0;                             // Resized
  sf::Keyboard::Key key = sf::Keyboard::Unknown;          // KeyPressed
  bool alt = false, control = false, shift = false, system = false;
  float wheelDelta = 0;                                   // MouseWheel: notches, positive away from the user
};

// The raw amount of a wheel message (120 a notch) as notches.
float WheelDeltaFromRaw(int raw);

// The application's window and its OpenGL context. Every creation asks for
// 32-bit colour, a 24-bit depth buffer, no stencil, no antialiasing and an
// OpenGL 2.0 compatibility context (the renderer then demands 3.0 of it).
//
// The first window constructed is the global one (GetWindow). It closes
// itself before a critical message or a broken invariant shows its box.
// Nothing here touches the display before Create.
class Window : public sf::RenderWindow {
public:
  // The window's own viewport (a window viewport), kept at the window's size
  // by Create; the bottom of the viewport stack when that was empty.
  Viewport viewport;

  Window();
  ~Window();

  // Opens the window (closing it first if it is open), full screen when
  // asked, else decorated (title bar, resize frame, close box) or bare. The
  // viewport becomes (0, 0) and the size.
  void Create(uint width, uint height, const std::string& title, bool decorated, bool fullscreen);
  // Presents the frame; vertical sync is left as the window system has it.
  void Display();
  // The client area's size, never below 1.
  int GetWidth() const;
  int GetHeight() const;
  float GetAspect() const;
  // The image file's pixels as the window icon; a file that does not load
  // leaves the icon as it is.
  Window* SetIcon(const std::string& path);
  // Opens the window again full screen at its current size, with an empty
  // title; the viewport is left alone.
  Window* SetFullscreen();

  // The next event the main loop consumes; false when none is pending.
  bool PollEvent(WindowEvent& event);
  // The window system's event as the main loop sees it; false for an event
  // it drops. The wheel counts the vertical scroll event only.
  static bool Translate(const sf::Event& from, WindowEvent& to);

private:
  void Open(uint width, uint height, const std::string& title, sf::Uint32 style);
};

// The global window, or null.
Window* GetWindow();

} // namespace Vex
