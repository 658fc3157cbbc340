#pragma once

// The graphical tests' support: Mesa's driver kept loaded, a folder of
// resources, the display, and one window and renderer per test process
// that every test draws into and reads pixels back from.

#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <Vex/Renderer.h>
#include <Vex/Window.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace VexTest {

// Loads Mesa's software driver once for good (RTLD_NODELETE). Mesa unloads
// it before the leak check at exit, and LeakSanitizer then reports what the
// driver keeps as a leak "from <unknown module>" that no suppression can
// name. Kept loaded, the driver's allocations are reachable and ours are
// still checked. Call it first thing in main.
void KeepGLDriverLoaded();

// Whether the environment names an X display.
bool HasDisplay();

// The folder with resources.bin and the engine's shaders (copied from
// resources/shaders, plus those a test writes there) that the test process
// works in: the resource archive is opened once per process.
const std::string& GameFolder();
void MakeGameFolderCurrent();

// Options for a probe child: a sandbox home of its own, the display kept.
ChildOptions DisplayOptions(const SandboxHome& home);

struct Rgba {
  int r, g, b, a;
};
bool operator==(const Rgba& x, const Rgba& y);
std::ostream& operator<<(std::ostream& out, const Rgba& colour);
const Rgba kBlack = {0, 0, 0, 255};
const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};
const Rgba kWhite = {255, 255, 255, 255};

// The size of the window every test draws in (wider than 1000 pixels, for
// the strips of DrawFSQInParts).
const int kWindowWidth = 1024;
const int kWindowHeight = 768;

// Skips without a display. Otherwise the process's window (opened on first
// use, and again when a test changed it) with its context current, and its
// renderer; every piece of state the tests touch starts as
// ResetGlobalState leaves it, with the matrices mapping OpenGL's window
// pixels (origin bottom left) and the back buffer cleared to black.
class GraphicsTest : public testing::Test {
protected:
  void SetUp() override;

  static Vex::Window& TheWindow();
  static Vex::Renderer& TheRenderer();
  // Projection for drawing in OpenGL window pixels (y up from the bottom).
  static void UsePixelCoordinates();
  // The back buffer's pixel, y up from the bottom; read before Display.
  static Rgba Pixel(int x, int y);
};

} // namespace VexTest
