#pragma once

// What the window system has of a window, through Xlib (whose names stay in
// WindowIcon.cpp).

#include <vector>

namespace VexTest {

// The window's icon (its _NET_WM_ICON property): width, height, then one
// ARGB value per pixel, first row first. Empty when the window has none.
std::vector<unsigned long> WindowIcon(unsigned long window);
// A property of 32-bit items of the window, by name; empty when it has none.
std::vector<unsigned long> WindowProperty(unsigned long window, const char* name);
// The pixels (ARGB) of the cursor the pointer shows now.
std::vector<unsigned long> CursorImage();

} // namespace VexTest
