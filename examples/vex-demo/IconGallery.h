#pragma once

// The icon gallery: the engine's fixed icons and random icons of
// consecutive seeds, one per cell, each cell labelled with its icon's name
// or seed and explained by a tooltip; a slider picks the first seed.

#include <Vex/AutoPtr.h>
#include <Vex/Icon.h>
#include <Vex/UI/UIWidget.h>

#include <map>
#include <string>

namespace VexDemo {

class IconGallery {
public:
  explicit IconGallery(int firstSeed = 1);
  ~IconGallery();
  IconGallery(const IconGallery&) = delete;
  IconGallery& operator=(const IconGallery&) = delete;

  // A new window of the gallery at its place (DemoLayout.h), owned by the
  // caller; it reads this gallery, which must outlive it.
  UIWidget* CreateWindow();

  int FirstSeed() const { return firstSeed; }
  // The seed of a random icon's cell (cells from kFixedIcons on).
  int SeedOfCell(int cell) const { return firstSeed + cell - kFixedIconCount; }
  // The cell's label: the fixed icon's name, or "Seed " and the seed.
  std::string CellLabel(int cell) const;
  // The cell's icon; random icons are made on first use and kept.
  Vex::Icon* IconOfCell(const int& cell);
  // Moves the first seed; the slider's 0 to 1 covers 1 to kLastFirstSeed.
  void SetFirstSeed(int seed);
  static int SeedOfSlider(float t);

private:
  static const int kFixedIconCount = 3;

  UIWidget* CreateCell(int cell);
  UIWidget* BuildTooltip(const int& cell);
  std::string LabelOfCell(const int& cell) { return CellLabel(cell); }
  std::string SeedText();
  void OnSlider(Tuple2<UIWidget*, float> change);

  int firstSeed;
  // Every random icon made so far, by seed: moving the slider back finds
  // them compiled.
  std::map<int, Vex::Icon*> randomIcons;
};

} // namespace VexDemo
