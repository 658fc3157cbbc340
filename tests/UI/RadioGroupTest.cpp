/*
 * Flips members of radio groups and checks which ones end up on. One form of CreateUIRadioGroup
 * asks a callback which index to select and is driven through the frames of a UIScenario; the
 * other keeps a bound int in step and reacts within Toggle, with no frame run. The last test
 * covers groups that break the preconditions, such as having no members.
 */
#include "support/AssertReport.h"
#include "support/UIScenario.h"

#include <Vex/UI/RadioGroup.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VexTest;

namespace {

// The selection callback of a group: records every call and answers from a
// table (the chosen index when the table has none for it).
struct Chooser {
  std::vector<int> calls;
  // Pairs of a chosen index and the answer to it; the first match wins. {-1, 2} answers a
  // deselection with member 2.
  std::vector<std::pair<int, int>> answers;
  int Select(int chosen) {
    // Recorded before the answer is looked up, so refused choices show in the calls as well.
    calls.push_back(chosen);
    for (const auto& a : answers)
      if (a.first == chosen) return a.second;
    return chosen;
  }
};

std::vector<UIWidget*> Members(int count) {
  std::vector<UIWidget*> widgets;
  for (int i = 0; i < count; ++i) widgets.push_back(Placed(CreateUIWidget(), Vex::V2(10, 10)));
  return widgets;
}

// Writes one character per member in list order, so "010" means that only the second is on.
std::string States(const std::vector<UIWidget*>& widgets) {
  std::string s;
  for (UIWidget* w : widgets) s += w->IsToggled() ? '1' : '0';
  return s;
}

// Each case: the group's set-up, then the members the user flips (one per
// frame), and what is on and what the callback saw at the end. An initial
// member is reported at construction and again by the first frame, which
// finds it on without being the group's current member.
TEST(RadioGroupTest, TheCallbackDecidesWhichMemberIsSelected) {
  struct Case {
    const char* name;
    int initial;
    // When false, switching the selected member off is undone without asking the callback; when
    // true, the callback is called with -1.
    bool allowNone;
    std::vector<std::pair<int, int>> answers;
    std::vector<int> flips;
    const char* on;
    std::vector<int> calls;
  };
  // Groups here have three members, so 0 to 2 are valid answers. In the veto case, flipping member
  // 1 calls Select(1), the table answers 2, and member 2 ends up on: "001".
  const Case cases[] = {
      {"a click moves the selection", 0, false, {}, {1}, "010", {0, 0, 1}},
      {"the selected member clicked off stays on", 0, false, {}, {0}, "100", {0, 0}},
      {"with allowNone, clicked off gives -1", 0, true, {}, {0}, "000", {0, 0, -1}},
      {"with allowNone, -1 may be redirected", 0, true, {{-1, 2}}, {0}, "001", {0, 0, -1}},
      {"a veto selects the returned member", 0, false, {{1, 2}}, {1}, "001", {0, 0, 1}},
      {"no initial selection", -1, false, {}, {}, "000", {}},
      {"an initial index at the count selects nothing", 3, false, {}, {}, "000", {}},
      {"an initial index above the count selects nothing", 7, false, {}, {2}, "001", {2}},
      {"an answer at the count keeps the selection", 0, false, {{1, 3}}, {1}, "100", {0, 0, 1}},
      {"an answer below -1 keeps the selection", 0, false, {{2, -4}}, {2}, "100", {0, 0, 2}},
      {"an answer of -1 to a choice keeps the selection", 0, false, {{1, -1}}, {1}, "100", {0, 0, 1}},
      {"without a selection, a refused choice leaves none", -1, false, {{1, 9}}, {1}, "000", {1}},
      {"allowNone: an answer above the count keeps the member on", 1, true, {{-1, 5}}, {1}, "010", {1, 1, -1}},
      {"two choices in turn", 0, false, {}, {2, 1}, "010", {0, 0, 2, 1}},
  };
  for (const Case& c : cases) {
    UIScenario scenario;
    Chooser chooser;
    chooser.answers = c.answers;
    const std::vector<UIWidget*> widgets = Members(3);
    scenario.Add(CreateUIRadioGroup(widgets, Generic<int, int>(&chooser, &Chooser::Select), c.initial, c.allowNone));
    scenario.Frame();
    for (int flip : c.flips) {
      widgets[flip]->Toggle();
      // The callback runs during frames, not inside Toggle. Each flip adds one call over these two
      // frames, so a settled choice is not reported again.
      scenario.Frames(2);
    }
    EXPECT_EQ(States(widgets), c.on) << c.name;
    EXPECT_EQ(chooser.calls, c.calls) << c.name;
  }
}

TEST(RadioGroupTest, AGroupBoundToAnIndexKeepsItOnTheMemberThatIsOn) {
  struct Case {
    const char* name;
    int index;
    std::vector<int> flips;
    const char* on;
    int finalIndex;
  };
  const Case cases[] = {
      {"starts on the index", 2, {}, "001", 2},
      {"an index at the count starts on the first", 3, {}, "100", 0},
      {"an index above the count starts on the first", 40, {}, "100", 0},
      {"a negative index starts on the first", -1, {}, "100", 0},
      {"turning one on turns the others off", 0, {1}, "010", 1},
      {"turning the only one off turns it back on", 1, {1}, "010", 1},
      {"one choice after another", 0, {2, 0}, "100", 0},
  };
  for (const Case& c : cases) {
    // The group writes through the address of this copy, since the case itself is const. It stays
    // alive until the widgets are deleted at the end of the loop body.
    int index = c.index;
    const std::vector<UIWidget*> widgets = Members(3);
    // An index outside 0 to 2 is corrected during construction: 40 becomes 0 before anything is
    // flipped.
    CreateUIRadioGroup(widgets, &index);
    // From index 0, flips {2, 0} first turn member 0 off and store 2, then turn member 2 off and
    // store 0.
    for (int flip : c.flips) widgets[flip]->Toggle();
    EXPECT_EQ(States(widgets), c.on) << c.name;
    EXPECT_EQ(index, c.finalIndex) << c.name;
    for (int i = 2; i >= 0; --i) delete widgets[i]; // the first owns the group: last
  }
}

TEST(RadioGroupTest, AClickOnAMemberSelectsIt) {
  UIScenario scenario;
  Chooser chooser;
  std::vector<UIWidget*> widgets = Members(2);
  UIWidget* group = CreateUIRadioGroup(widgets, Generic<int, int>(&chooser, &Chooser::Select), 0, false);
  group->SetLayout(UILayoutHorizontal);
  scenario.Add(group);
  // The initial member is still reported only twice, although three frames run.
  scenario.Frames(3);
  // With members 10 wide, the second spans x from 15 to 25, so this point is its centre.
  scenario.MoveMouse(20, 5); // the second member, 5 pixels after the first
  scenario.Click();
  scenario.Frame();
  EXPECT_EQ(States(widgets), "01");
  EXPECT_EQ(chooser.calls, (std::vector<int>{0, 0, 1}));
}

TEST(RadioGroupInvariants, EmptyGroupsAndMembersWithoutAToggleReportTheirStatement) {
  // Both empty cases expect the same report; a member that lacks a toggle fails a different check.
  const InvariantCase cases[] = {
      {"radio-group-empty", "src/engine/UI/RadioGroup", "40", "widgets.size()"},
      {"radio-index-empty", "src/engine/UI/RadioGroup", "40", "widgets.size()"},
      {"radio-member-without-toggleable", "src/engine/UI/RadioGroup", "60", "t"},
  };
  ExpectInvariantReports("ui_probe", cases);
}

} // namespace
