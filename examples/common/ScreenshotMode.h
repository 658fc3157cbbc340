#pragma once

// The examples' screenshot mode: a program run with
//
//   --screenshot FILE --frames N [--size WxH] [--scene NAME]
//
// runs N frames of a fixed step (1/60 s), saves the window as it stands after
// the N-th frame as a PNG image at FILE and ends through its normal
// shutdown. It is the examples' own option, not the engine's (the engine
// takes none), and header-only, so that a program built outside the engine's
// tree against the installed package includes it by a relative path.
//
//   int main(int argc, char** argv) {
//     VexExamples::ScreenshotMode screenshot;
//     if (int status = screenshot.Parse(argc, argv, "usage: hello [--screenshot FILE.png --frames N]"))
//       return status;
//     Hello program(screenshot);      // BeginFrame first and EndFrame last in its OnUpdate
//     if (screenshot.HasSize()) { program.width = screenshot.Width(); program.height = screenshot.Height(); }
//     program.Start();
//     return screenshot.ExitStatus();
//   }

#include <Vex/Program.h>
#include <Vex/Texture.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace VexExamples {

class ScreenshotMode {
public:
  // The largest width, height and frame count the options accept.
  static const unsigned kMaxSize = 16384;
  static const unsigned kMaxFrames = 1000000;

  // Parses --screenshot FILE --frames N [--size WxH] and, when scenes are
  // given, [--scene NAME]. Returns 0 to go on, or 1 after printing what is
  // wrong and the usage (or, for an unknown scene, the list of scenes) on
  // standard error: main then returns it. No options at all: not active, the
  // program runs normally. Any option needs --screenshot and --frames; FILE
  // ends in ".png", N and the sizes are whole numbers from 1.
  int Parse(int argc, char** argv, const std::string& usage, const std::vector<std::string>& scenes = {}) {
    *this = ScreenshotMode();
    name_ = ProgramName(argc > 0 ? argv[0] : nullptr);
    scene_ = scenes.empty() ? std::string() : scenes.front();
    bool unknownScene = false;
    const std::string problem = ParseOptions(argc, argv, scenes, unknownScene);
    if (problem.empty()) {
      active_ = argc > 1;
      return 0;
    }
    std::cerr << name_ << ": " << problem << "\n";
    if (unknownScene) {
      std::cerr << "the scenes are:\n";
      for (const std::string& scene : scenes) std::cerr << "  " << scene << "\n";
    } else {
      std::cerr << usage << "\n";
    }
    *this = ScreenshotMode();
    status_ = 1;
    return 1;
  }

  bool Active() const { return active_; }
  // The given scene, else the first of the list (or "").
  const std::string& Scene() const { return scene_; }
  bool HasSize() const { return width_ > 0; }
  unsigned Width() const { return width_; }
  unsigned Height() const { return height_; }

  // At the start of OnUpdate: when active, a fixed step of 1/60 s, whatever
  // the frame took and whether or not the window has the focus.
  void BeginFrame(Vex::Program& program) const {
    if (active_) program.frameTime = 1.0f / 60.0f;
  }

  // At the end of OnUpdate, after everything is drawn (after the module
  // manager's update, which runs the UI manager) and before the frame is
  // presented: counts the frame; after the N-th, captures the window, saves
  // it as a PNG image at FILE (an error line on standard error when it
  // cannot be written) and sets quit, so that the normal shutdown runs.
  void EndFrame(Vex::Program& program) {
    if (!active_ || done_ || ++framesDrawn_ < frames_) return;
    done_ = true;
    program.quit = true;
    if (!Save()) status_ = 1;
  }

  // 0, or 1 when the options were wrong or the picture could not be
  // written: main returns it.
  int ExitStatus() const { return status_; }

private:
  bool active_ = false;
  bool done_ = false;
  int status_ = 0;
  std::string name_;
  std::string file_;
  std::string scene_;
  unsigned frames_ = 0;
  unsigned framesDrawn_ = 0;
  unsigned width_ = 0;
  unsigned height_ = 0;

  static std::string ProgramName(const char* path) {
    const std::string name = path && *path ? path : "program";
    const std::string::size_type slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
  }

  // A whole number from 1 to `limit`, digits only.
  static bool ParseNumber(const std::string& text, unsigned limit, unsigned& value) {
    if (text.empty()) return false;
    unsigned long long number = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
      number = number * 10 + static_cast<unsigned>(c - '0');
      if (number > limit) return false;
    }
    value = static_cast<unsigned>(number);
    return number >= 1;
  }

  static bool EndsWithPng(const std::string& file) {
    if (file.size() <= 4) return false;
    std::string extension = file.substr(file.size() - 4);
    for (char& c : extension)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension == ".png";
  }

  // What is wrong with the options, or "".
  std::string ParseOptions(int argc, char** argv, const std::vector<std::string>& scenes, bool& unknownScene) {
    bool haveFile = false, haveFrames = false, haveSize = false, haveScene = false;
    for (int i = 1; i < argc; i += 2) {
      const std::string option = argv[i];
      bool* given = nullptr;
      if (option == "--screenshot") given = &haveFile;
      if (option == "--frames") given = &haveFrames;
      if (option == "--size") given = &haveSize;
      if (option == "--scene" && !scenes.empty()) given = &haveScene;
      if (!given) return "unknown option \"" + option + "\"";
      if (*given) return option + " is given twice";
      *given = true;
      if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0) return option + " needs a value";
      const std::string value = argv[i + 1];
      if (option == "--screenshot") {
        if (!EndsWithPng(value)) return "--screenshot takes a file ending in .png, not \"" + value + "\"";
        file_ = value;
      } else if (option == "--frames") {
        if (!ParseNumber(value, kMaxFrames, frames_))
          return "--frames takes a whole number from 1 to " + std::to_string(kMaxFrames) + ", not \"" + value + "\"";
      } else if (option == "--size") {
        const std::string::size_type x = value.find('x');
        if (x == std::string::npos || !ParseNumber(value.substr(0, x), kMaxSize, width_) ||
            !ParseNumber(value.substr(x + 1), kMaxSize, height_))
          return "--size takes WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxSize) + ", not \"" + value +
                 "\"";
      } else {
        bool known = false;
        for (const std::string& scene : scenes) known = known || scene == value;
        if (!known) {
          unknownScene = true;
          return "unknown scene \"" + value + "\"";
        }
        scene_ = value;
      }
    }
    if (argc > 1 && !haveFile) return "--screenshot FILE is missing";
    if (argc > 1 && !haveFrames) return "--frames N is missing";
    return "";
  }

  // The window's picture at FILE. The image writer says nothing to the
  // caller about a failed write, so the file is first made (empty) here: a
  // path that cannot be written shows then, and a write that fails leaves
  // the file empty.
  bool Save() const {
    const std::unique_ptr<Vex::Texture> picture(Vex::Texture::ScreenCapture());
    if (!picture) {
      std::cerr << name_ << ": no window to picture for " << file_ << "\n";
      return false;
    }
    if (!std::ofstream(file_, std::ios::binary | std::ios::trunc)) {
      std::cerr << name_ << ": cannot write the screenshot " << file_ << "\n";
      return false;
    }
    picture->SaveToFile(file_, false, false, false);
    std::ifstream written(file_, std::ios::binary | std::ios::ate);
    if (!written || written.tellg() <= 0) {
      written.close();
      std::remove(file_.c_str());
      std::cerr << name_ << ": cannot write the screenshot " << file_ << "\n";
      return false;
    }
    return true;
  }
};

} // namespace VexExamples
