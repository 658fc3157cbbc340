#pragma once

// What the X server shows and where its windows are, through Xlib (whose
// names stay in ScreenPixels.cpp).

namespace VexTest {

// The root window of the display's default screen.
unsigned long RootWindowId();
// The colour (0xRRGGBB) the X server shows at the window's pixel.
unsigned long PresentedPixel(unsigned long window, int x, int y);

} // namespace VexTest
