// The shader preprocessor: text and resources only, no OpenGL, so that every
// build has it.

#include <Vex/Shader.h>

#include <Vex/Location.h>
#include <Vex/OS.h>
#include <Vex/ProgramLog.h>
#include <Vex/ShaderSource.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace Vex {
namespace {

const std::string kInclude = "#include";

// Appends the expansion of source; `open` names the files being expanded,
// outermost first.
void Expand(const std::string& source, std::vector<std::string>& open, std::string& out) {
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() < kInclude.size() || line.compare(0, kInclude.size(), kInclude) != 0) {
      out += line;
      out += '\n';
      continue;
    }
    if (line.size() == kInclude.size()) {
      ProgramLog::Error("Shader line \"#include\" names no file: nothing included");
      continue;
    }
    // The character after "#include" is skipped, whatever it is; the rest of
    // the line, to its end, is the name.
    const std::string name = line.substr(kInclude.size() + 1);
    if (std::find(open.begin(), open.end(), name) != open.end()) {
      ProgramLog::Error("Shader include cycle: <" + name + "> includes itself, not expanded again");
      continue;
    }
    open.push_back(name);
    Expand(ReadShaderFile(name), open, out);
    open.pop_back();
  }
}

} // namespace

std::string ReadShaderFile(const std::string& name) { return LocationResource(kShaderPath + name).ReadAscii(); }

std::string PreprocessShaderFile(const std::string& name, const std::string& text) {
  std::vector<std::string> open(1, name);
  std::string out;
  Expand(text, open, out);
  return out;
}

std::string Shader::Preprocess(const std::string& source) {
  std::vector<std::string> open;
  std::string out;
  Expand(source, open, out);
  return out;
}

} // namespace Vex
