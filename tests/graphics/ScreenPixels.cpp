/*
 * Reads the colours of a window back from the X server. Each call opens its own display connection
 * and closes it before returning, so no state is kept between calls.
 */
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
  // Stays 0 when the server gives no image, so a caller can't tell that from a black pixel.
  unsigned long colour = 0;
  if (XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
    // The mask keeps the low 24 bits: 0xFF1464C8 becomes 0x1464C8.
    colour = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return colour;
}

std::vector<unsigned long> PresentedPixels(unsigned long window, int x, int y, int width, int height) {
  std::vector<unsigned long> colours;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return colours;
  if (XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                AllPlanes, ZPixmap)) {
    colours.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Image coordinates start at 0 whatever x and y are; pixel (column, row) lands at index row *
    // width + column.
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column) colours.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return colours;
}

} // namespace VexTest
