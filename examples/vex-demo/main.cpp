// vex-demo: a program on the engine that shows what it can do. Run it from
// a folder that holds the engine's resources.bin (the build puts one beside
// the program).
//
//   vex-demo
//   vex-demo --screenshot main.png --frames 60 [--scene NAME] [--size WxH]

#include "DemoLayout.h"
#include "DemoProgram.h"

#include "../common/ScreenshotMode.h"

#include <cstdlib>

#ifdef VEX_DEMO_MESA_DRIVER
#include <dlfcn.h>
#endif

int main(int argc, char** argv) {
  VexExamples::ScreenshotMode screenshot;
  const int status = screenshot.Parse(argc, argv, "usage: vex-demo [--screenshot FILE --frames N [--scene NAME] [--size WxH]]",
                                      VexDemo::SceneNames());
  if (status != 0) return status;
#ifdef VEX_DEMO_MESA_DRIVER
  // The tests' leak checker: Mesa would unload its driver before the check,
  // which then reports the driver's memory as a leak no one can name.
  const char* display = std::getenv("DISPLAY");
  if (display && *display) dlopen(VEX_DEMO_MESA_DRIVER, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
  bool failed = false;
  {
    VexDemo::DemoProgram demo(screenshot);
    demo.Start();
    failed = demo.Failed();
  }
  return failed ? 1 : screenshot.ExitStatus();
}
