#include <Vex/OS.h>

#include <sstream>

namespace Vex {

const std::string kGameDataPath = "gamedata/";
const std::string kFontPath = "fonts/";
const std::string kGeneratedTexturePath = "textures/gen/";
const std::string kMeshPath = "meshes/";
const std::string kMusicPath = "sounds/music/";
const std::string kScreenshotPath = "../screenshots/";
const std::string kShaderPath = "shaders/";
const std::string kSoundPath = "sounds/";
const std::string kTexturePath = "textures/";

namespace {
const char* const kProductFolder = "Veldra Prototype";
}

std::string GetUserDataPath() {
  // Filled during static initialisation (the log's file path), before any
  // thread starts; a function-local static so that it exists whatever the
  // order of initialisation across files.
  static std::string cached;
  if (cached.empty()) {
    std::string path = OS::GetDocumentsDir() + "/My Games/";
    OS::CreateDir(path);
    path += kProductFolder;
    path += "/";
    OS::CreateDir(path);
    cached = path;
  }
  return cached;
}

std::string GetResourcePath() { return "./"; }

void StringSplit(const std::string& text, std::vector<std::string>& pieces, char delimiter) {
  std::istringstream stream(text);
  std::string piece;
  while (std::getline(stream, piece, delimiter)) pieces.push_back(piece);
}

} // namespace Vex
