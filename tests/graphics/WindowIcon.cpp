/*
 * Reads a window property through a display connection of its own, opened and closed within each
 * call, and returns an empty list when anything fails.
 */
#include "WindowIcon.h"

#include <X11/Xlib.h>

namespace VexTest {

std::vector<unsigned long> WindowProperty(unsigned long window, const char* name) {
  std::vector<unsigned long> items;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return items;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 1 << 20 items are read. A missing property still
  // returns Success, hence the test of data.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 20, False, AnyPropertyType,
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    // Xlib hands 32-bit items as longs.
    if (format == 32) {
      const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
      items.assign(values, values + count);
    }
    XFree(data);
  }
  XCloseDisplay(display);
  return items;
}

std::vector<unsigned long> WindowIcon(unsigned long window) { return WindowProperty(window, "_NET_WM_ICON"); }

} // namespace VexTest
