#include "WindowIcon.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace VexTest {

std::vector<unsigned long> WindowIcon(unsigned long window) {
  std::vector<unsigned long> icon;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return icon;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data) {
    // Xlib hands 32-bit items as longs.
    const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
    icon.assign(values, values + count);
    XFree(data);
  }
  XCloseDisplay(display);
  return icon;
}

} // namespace VexTest
