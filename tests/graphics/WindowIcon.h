#pragma once

// A window's icon as the window system has it (its _NET_WM_ICON property):
// width, height, then one ARGB value per pixel, first row first. Empty when
// the window has none. Xlib's names stay in WindowIcon.cpp.

#include <vector>

namespace VexTest {

std::vector<unsigned long> WindowIcon(unsigned long window);
// The window's property of 32-bit items by name; empty when it has none.
std::vector<unsigned long> WindowProperty(unsigned long window, const char* name);

} // namespace VexTest
