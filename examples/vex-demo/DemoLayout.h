#pragma once

// Where vex-demo puts its widgets, in window pixels (y down). The demo lays
// itself out with these numbers, and its tests click and look where they say.

#include <string>
#include <vector>

namespace VexDemo {

// The window, unless --size says otherwise.
const unsigned kWindowWidth = 1024;
const unsigned kWindowHeight = 768;

// The top bar: one row of buttons of one size from its left end.
const float kBarPadding = 8;
const float kButtonWidth = 112;
const float kButtonHeight = 32;
const float kButtonSpacing = 8;
// The buttons, in order.
enum BarButton { kSettingsButton, kProfileButton, kIconsButton, kHelpButton, kQuitButton, kBarButtons };
// The middle of a button, where a click lands.
inline float ButtonCentreX(int button) {
  return kBarPadding + kButtonWidth / 2 + static_cast<float>(button) * (kButtonWidth + kButtonSpacing);
}
inline float ButtonCentreY() { return kBarPadding + kButtonHeight / 2; }
// The bottom of the top bar.
inline float BarBottom() { return 2 * kBarPadding + kButtonHeight; }

// The icon gallery: a window at a fixed place, a grid of cells of one size.
const float kGalleryLeft = 300;
const float kGalleryTop = 70;
const float kGalleryPadding = 10;
const float kGalleryHeaderHeight = 64; // the title and the seed slider
const float kCellWidth = 96;
const float kCellHeight = 104;
const float kCellIconSize = 72;
const int kGalleryColumns = 6;
const int kGalleryRows = 4;
// The fixed icons come first, then random icons for consecutive seeds.
const int kFixedIcons = 3;
const int kRandomIcons = kGalleryColumns * kGalleryRows - kFixedIcons;
// Seeds the slider reaches: first seeds from 1 to this.
const int kLastFirstSeed = 1000;
// The top left corner of a cell, counted row by row from 0.
inline float CellLeft(int cell) { return kGalleryLeft + kGalleryPadding + static_cast<float>(cell % kGalleryColumns) * kCellWidth; }
inline float CellTop(int cell) {
  return kGalleryTop + kGalleryPadding + kGalleryHeaderHeight + static_cast<float>(cell / kGalleryColumns) * kCellHeight;
}

// The top left corner of a cell's icon, centred across the cell.
inline float IconLeft(int cell) { return CellLeft(cell) + (kCellWidth - kCellIconSize) / 2; }

// The screenshot scenes, the first the default.
inline std::vector<std::string> SceneNames() {
  return {"main", "settings-graphics", "settings-interface", "settings-controls", "icons", "profile", "help"};
}

} // namespace VexDemo
