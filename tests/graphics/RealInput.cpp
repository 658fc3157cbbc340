/*
 * Feeds scripted input to a running program and keeps track of what its main loop received. Run
 * puts steps of its own in front of the caller's and starts the program; OnUpdate then calls the
 * current step once a frame until it returns true. Injected events pass through PollEvent ahead of
 * the real ones, and both kinds end up in the record that Took searches.
 */
#include "RealInput.h"

#include "support/ChildProcess.h"

#include <Vex/Keyboard.h>

#include <gtest/gtest.h>

namespace VexTest {

std::string Xdotool(const std::string& arguments) {
  const ChildResult run = RunChild({"/bin/sh", "-c", "xdotool " + arguments});
  EXPECT_EQ(run.status, 0) << "xdotool " << arguments << "\n" << run.err;
  return run.out;
}

bool WindowInput::PollEvent(Vex::Window& window, Vex::WindowEvent& event) {
  // Comes first, so that a poll counts as a query even when an injected event answers it.
  Query();
  if (!injected.empty()) {
    event = injected.front();
    injected.pop_front();
  } else if (!FakeInput::PollEvent(window, event)) {
    return false;
  }
  taken.push_back(event);
  return true;
}

void WindowInput::Inject(Vex::WindowEvent::Type type, Vex::uint width, Vex::uint height) {
  Vex::WindowEvent event;
  event.type = type;
  event.width = width;
  event.height = height;
  injected.push_back(event);
}

bool WindowInput::Took(Vex::WindowEvent::Type type, std::size_t since) const {
  for (std::size_t i = since; i < taken.size(); ++i)
    if (taken[i].type == type) return true;
  return false;
}

Step Once(std::function<void()> action) {
  return [action]() {
    action();
    return true;
  };
}

Step Until(std::function<bool()> condition) { return condition; }

Step Frames(int count) {
  // Shared by all copies of the step, and used up by running: a step cannot be reused. A count of
  // 0 or 1 finishes at the first call.
  auto left = std::make_shared<int>(count);
  return [left]() { return --*left <= 0; };
}

std::string ScriptedProgram::WindowId() const { return std::to_string(window.getSystemHandle()); }

void ScriptedProgram::OnInitialize() { window.setPosition(sf::Vector2i(0, 0)); }

bool ScriptedProgram::Run() {
  // Focus on the window, the pointer over it, no key or button held.
  std::vector<Step> script = {
      Once([this]() {
        Xdotool("keyup shift ctrl alt super mouseup 1 mouseup 3 mousemove 400 300 windowfocus " + WindowId());
      }),
      Until([this]() { return Xdotool("getwindowfocus") == WindowId() + "\n"; }), Until([this]() { return hasFocus; }),
      Frames(3)};
  // The prepared script replaces the caller's steps, so a second Run would prepend the preparation
  // again.
  script.insert(script.end(), steps.begin(), steps.end());
  steps = script;
  Start();
  Xdotool("keyup shift ctrl alt super mouseup 1");
  EXPECT_FALSE(timedOut) << "step " << step << " waited too long";
  return !timedOut && step == steps.size();
}

void ScriptedProgram::OnUpdate() {
  ++frame;
  // Ends the loop if a frame still comes after the last step, before the index below could run
  // past the end.
  if (step >= steps.size()) {
    quit = true;
    return;
  }
  if (everyFrame) everyFrame();
  ++stepFrames;
  if (steps[step]()) {
    ++step;
    stepFrames = 0;
  } else if (stepFrames >= 600) {
    timedOut = true;
  }
  if (step >= steps.size() || timedOut) quit = true;
}

std::string PressedKeyNames() {
  std::string names;
  for (Vex::Key::Enum key : Vex::Keyboard::Get()->GetPressedKeys())
    names += std::string(names.empty() ? "" : ", ") + Vex::GetKeyName(key);
  return "[" + names + "]";
}

} // namespace VexTest
