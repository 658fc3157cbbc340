#pragma once

// The shader preprocessor's pieces that Shader's loading shares. Internal.

#include <string>

namespace Vex {

// The text of the resource "shaders/" + name, "" when it cannot be read.
std::string ReadShaderFile(const std::string& name);
// Shader::Preprocess of the text of the file `name`, which counts as being
// expanded already: an include of it from inside is a cycle.
std::string PreprocessShaderFile(const std::string& name, const std::string& text);

} // namespace Vex
