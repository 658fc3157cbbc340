#include "ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace VexTest {

unsigned long RootWindowId() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  const unsigned long root = DefaultRootWindow(display);
  XCloseDisplay(display);
  return root;
}

unsigned long PresentedPixel(unsigned long window, int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  unsigned long colour = 0;
  if (XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
    colour = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return colour;
}

} // namespace VexTest
