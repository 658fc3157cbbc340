#pragma once

// Real input for the application frame and the devices: a program that runs
// a script one step a frame while xdotool sends keys, buttons and pointer
// moves through the X test extension, as a person at the keyboard would.
//
// What the X server here does with them: a click sent at once goes down and
// up within one frame (a press meant to be seen held is mousedown, a later
// frame, mouseup); the same key twice in one frame needs some milliseconds
// between the presses; a keypad key first sends Num Lock; focus given to the
// root window is a lost-focus event while keys still arrive; "mousemove
// --sync" to where the pointer already is waits for 15 seconds. The pointer is
// clamped to the screen, so the program's window sits at the origin. These
// tests run one at a time (nothing else may open a window or take focus).

#include "support/FakeInput.h"

#include <Vex/Program.h>
#include <Vex/Window.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace VexTest {

// Runs xdotool with the arguments (split by the shell) to its end; its
// standard output.
std::string Xdotool(const std::string& arguments);

// The platform's own input, with window events of the test's delivered
// first (what the X server cannot produce: a close request, minimising),
// and a record of every event the main loop took.
class WindowInput : public FakeInput {
public:
  WindowInput() : FakeInput(Vex::GetPlatformInputSource()) {}

  std::deque<Vex::WindowEvent> injected;
  std::vector<Vex::WindowEvent> taken;

  // Puts an event of the type (a resize to the size) after those injected.
  void Inject(Vex::WindowEvent::Type type, Vex::uint width = 0, Vex::uint height = 0);
  bool PollEvent(Vex::Window& window, Vex::WindowEvent& event) override;
  // Whether an event of the type was taken since the index (a count of taken events).
  bool Took(Vex::WindowEvent::Type type, std::size_t since = 0) const;
};

// One step of a script: called once a frame from OnUpdate until it returns
// true, then the next step starts in the next frame.
typedef std::function<bool()> Step;
// Runs the action once.
Step Once(std::function<void()> action);
// Waits until the condition holds (checked once a frame).
Step Until(std::function<bool()> condition);
// Waits the number of frames.
Step Frames(int count);

// A program on the engine's frame whose OnUpdate runs the steps. It opens
// its window at the origin, puts the pointer on it and waits for focus
// before the first step; it quits after the last step, or after a step
// waited for 600 frames (timedOut).
class ScriptedProgram : public Vex::Program {
public:
  std::vector<Step> steps;
  bool timedOut = false;
  int frame = 0;              // OnUpdate calls so far
  std::string stepName;       // the step that timed out
  // Called before the steps in every OnUpdate, while the steps run.
  std::function<void()> everyFrame;

  // The window as xdotool names it.
  std::string WindowId() const;
  // Start, then whether every step ran.
  bool Run();

  void OnInitialize() override;
  void OnUpdate() override;

private:
  std::size_t step = 0;
  int stepFrames = 0;
};

// The frame's pressed keys as names, for messages.
std::string PressedKeyNames();

} // namespace VexTest
