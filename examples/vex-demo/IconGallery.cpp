/*
 * Builds a window of icon cells below a slider and feeds it from one number, the first seed. Cells
 * hold no icon or text of their own: their icon, label and tooltip are generics bound to this
 * object and a cell number, which work out the seed when they are evaluated. Moving the slider
 * therefore only changes the first seed, and no widget is rebuilt. Random icons stay in a map by
 * seed until the gallery is destroyed.
 */
#include "IconGallery.h"

#include "DemoLayout.h"

#include <Vex/UI/Widgets.h>

#include <cmath>

namespace VexDemo {

using Vex::V2;

namespace {

const char* const kFixedNames[] = {"Bullet", "Close", "Expand"};
const char* const kFixedCalls[] = {"Icon::Bullet()", "Icon::Close()", "Icon::Expand()"};

} // namespace

// The layout's count must agree with the two name tables and with the cases in IconOfCell.
static_assert(kFixedIcons == 3, "the gallery names three fixed icons");

IconGallery::IconGallery(int seed) : firstSeed(seed) {}

IconGallery::~IconGallery() {
  // Only random icons are in the map; the fixed ones are shared and are not deleted here.
  for (auto& entry : randomIcons) delete entry.second;
}

std::string IconGallery::CellLabel(int cell) const {
  if (cell < kFixedIconCount) return kFixedNames[cell];
  return "Seed " + std::to_string(SeedOfCell(cell));
}

Vex::Icon* IconGallery::IconOfCell(const int& cell) {
  switch (cell) {
  case 0:
    return Vex::Icon::Bullet();
  case 1:
    return Vex::Icon::Close();
  case 2:
    return Vex::Icon::Expand();
  default:
    break;
  }
  const int seed = SeedOfCell(cell);
  // A seed seen for the first time gets a null slot, and the reference lets the next line fill it
  // in place. With first seed 5, cell 7 is seed 5 + 7 - 3 = 9.
  Vex::Icon*& icon = randomIcons[seed];
  if (!icon) icon = Vex::Icon::Random(seed);
  return icon;
}

void IconGallery::SetFirstSeed(int seed) { firstSeed = seed < 1 ? 1 : seed > kLastFirstSeed ? kLastFirstSeed : seed; }

int IconGallery::SeedOfSlider(float t) {
  // Written as a negation so that NaN also gives seed 1.
  if (!(t > 0)) return 1;
  if (t >= 1) return kLastFirstSeed;
  // Rounds to the nearest seed: if kLastFirstSeed were 101, t = 0.5 would give 1 + 50 = 51.
  return 1 + static_cast<int>(std::lround(t * static_cast<float>(kLastFirstSeed - 1)));
}

void IconGallery::OnSlider(Tuple2<UIWidget*, float> change) { SetFirstSeed(SeedOfSlider(change.b)); }

std::string IconGallery::SeedText() {
  return "First seed: " + std::to_string(firstSeed);
}

UIWidget* IconGallery::BuildTooltip(const int& cell) {
  const std::string text =
      cell < kFixedIconCount
          ? std::string(kFixedCalls[cell]) + ": a fixed icon, shared"
          : "Icon::Random(" + std::to_string(SeedOfCell(cell)) + "): the same seed, the same icon";
  UIWidget* panel = CreateUIPanel();
  panel->Add(CreateUILabel(text, 0.8f, false));
  return panel;
}

UIWidget* IconGallery::CreateCell(int cell) {
  UIWidget* icon = CreateUIIcon(Generic<Vex::Icon*>(this, &IconGallery::IconOfCell, cell), 0.0f, 0.5f)
                       ->Resize(V2(kCellIconSize, kCellIconSize), true)
                       ->SetGreed(V2(0, 0))
                       ->Justify(1, 0);
  UIWidget* label = CreateUILabel(Generic<std::string>(this, &IconGallery::LabelOfCell, cell), 0.8f, true)
                        ->Resize(V2(kCellWidth, kCellHeight - kCellIconSize), true)
                        ->SetGreed(V2(0, 0));
  UIWidget* box = CreateUIGroupY()->SetSpacing(0)->SetExpandable(false, false)->Resize(V2(kCellWidth, kCellHeight), true);
  box->SetGreed(V2(0, 0))->MakeMouseListener();
  box->MakeTooltip(Generic<UIWidget*>(this, &IconGallery::BuildTooltip, cell));
  return box->Add(icon)->Add(label);
}

UIWidget* IconGallery::CreateWindow() {
  const float width = kCellWidth * kGalleryColumns;
  UIWidget* header = CreateUIGroupY()->SetSpacing(4)->SetExpandable(false, false)->SetGreed(V2(0, 0));
  header->Resize(V2(width, kGalleryHeaderHeight), true);
  UIWidget* titleRow = CreateUIGroupX()->SetSpacing(0)->SetGreed(V2(1, 0));
  titleRow->Add(CreateUILabel("ICONS: fixed, and Icon::Random by seed", 1, true)->SetGreed(V2(1, 0)));
  UIWidget* seedRow = CreateUIGroupX()->SetSpacing(12)->SetGreed(V2(1, 0));
  seedRow->Add(CreateUILabel(Generic<std::string>(this, &IconGallery::SeedText), 0.8f, false)
                   ->Resize(V2(150, 20), true)
                   ->SetGreed(V2(0, 0)));
  // The inverse of SeedOfSlider, so a new window's slider starts where the current first seed
  // lies.
  const float position = static_cast<float>(firstSeed - 1) / static_cast<float>(kLastFirstSeed - 1);
  seedRow->Add(CreateUISlider(Generic<void, Tuple2<UIWidget*, float>>(this, &IconGallery::OnSlider), position)
                   ->Resize(V2(width - 170, 20), true)
                   ->SetGreed(V2(0, 0)));
  header->Add(titleRow)->Add(seedRow);

  UIWidget* grid = CreateUIGroupY()->SetSpacing(0)->SetGreed(V2(0, 0));
  for (int row = 0; row < kGalleryRows; ++row) {
    UIWidget* cells = CreateUIGroupX()->SetSpacing(0)->SetGreed(V2(0, 0));
    // Cells are numbered row by row, so the fixed icons come first.
    for (int column = 0; column < kGalleryColumns; ++column) cells->Add(CreateCell(row * kGalleryColumns + column));
    grid->Add(cells);
  }
  UIWidget* panel = CreateUIPanel()->SetLayout(UILayoutVertical)->SetSpacing(0)->SetGreed(V2(0, 0));
  panel->Add(header)->Add(grid);
  return CreateUIAnchor(panel, V2(kGalleryLeft, kGalleryTop), false);
}

} // namespace VexDemo
