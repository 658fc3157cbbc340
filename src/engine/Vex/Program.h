#pragma once

#include <Vex/Types.h>
#include <Vex/Window.h>

#include <string>

namespace Vex {

// An engine application: one object of a class derived from Program. The
// application sets the members it needs and calls Start; the main loop then
// polls the devices, drains the window's events, calls OnUpdate, presents
// the frame and measures it, until the window closes or quit is set.
//
// The first program constructed is the active one (GetProgram) until it is
// destroyed. Constructing a program seeds the engine's 15-bit generator
// with the calendar time and installs the crash signal handlers; destroying
// it unloads every module, then destroys the title and the window.
class Program {
public:
  Window window;
  std::string title;
  uint width;
  uint height;
  // Seconds the last frame took, 0 while the window has no focus.
  float frameTime;
  // Keeps the cursor one pixel inside the window's client area.
  bool confineMouse;
  // Ends the main loop once the current frame is presented.
  bool quit;
  // Title bar, resize frame and close box; false gives a bare window.
  bool decorated;
  // The window has input focus; follows the focus events.
  bool hasFocus;

  Program();
  virtual ~Program();

  // Called once by Start right after the window opened.
  virtual void OnInitialize() {}
  // A spare hook for applications, with a code of their own; the engine
  // never calls it.
  virtual void OnSignal(uint code) { (void)code; }
  // The application's frame, called once a frame by Start.
  virtual void OnUpdate() = 0;

  // Opens the window and runs the main loop until the window closes or quit
  // is set. Closes nothing when it returns.
  void Start();

  // Sets the window's icon from an image among the resources (looked up in
  // "textures/"); an image that is not there is a broken invariant, one that
  // does not decode (no pixels) leaves the icon as it was.
  void SetIcon(const std::string& path);

private:
  // The drawing view (0, 0, width, height) and the window's viewport at that
  // size, in use.
  void FitView(int width, int height);
  void ProcessEvents();

  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
};

// The active program, or null.
Program* GetActiveProgram();

} // namespace Vex

// The active program; without one, a broken invariant.
Vex::Program* GetProgram();
