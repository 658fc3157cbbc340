// A program outside the engine's tree that opens a window and constructs a
// renderer through the installed package.
#include <Vex/ProgramLog.h>
#include <Vex/Renderer.h>
#include <Vex/Window.h>

#include <cstdio>
#include <dlfcn.h>

int main() {
#ifdef MESA_DRIVER
  dlopen(MESA_DRIVER, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
  Vex::ProgramLog::KeepToConsole();
  Vex::Window window;
  window.Create(320, 240, "vex-consumer-window", true, false);
  Vex::Renderer renderer;
  renderer.Clear(Vex::V4(0, 0, 0, 1));
  window.Display();
  std::printf("window %d x %d, renderer %s\n", window.GetWidth(), window.GetHeight(),
              Vex::GetRenderer() == &renderer ? "on top" : "missing");
  return 0;
}
