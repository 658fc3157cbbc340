#pragma once

// What the X server shows and where its windows are, through Xlib (whose
// names stay in ScreenPixels.cpp).

#include <vector>

namespace VexTest {

// The root window of the display's default screen.
unsigned long RootWindowId();
// The colour (0xRRGGBB) the X server shows at the window's pixel.
unsigned long PresentedPixel(unsigned long window, int x, int y);
// The colours (0xRRGGBB) of a rectangle of the window, row by row; empty
// without a display. The rectangle must lie inside the window (X ends the
// process otherwise).
std::vector<unsigned long> PresentedPixels(unsigned long window, int x, int y, int width, int height);

} // namespace VexTest
