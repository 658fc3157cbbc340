#pragma once

#include <Vex/EasyGL.h>
#include <Vex/Matrix.h>
#include <Vex/Types.h>
#include <Vex/Vector.h>

#include <string>
#include <vector>

namespace Vex {

class Shader;
class Texture;

// A texture object of the application that a shader can bind to a sampler.
class Bindable {
public:
  virtual ~Bindable();
  // Binds the object to the texture unit that is selected.
  virtual void Bind() = 0;
};

// The same, binding itself to the unit it is given.
class BindableUnit {
public:
  virtual ~BindableUnit();
  virtual void Bind(int unit) = 0;
};

// A uniform of a shader by name; assigning to it sets the uniform (nothing
// happens when the program lacks it). A texture goes to a sampler on unit 0.
struct ShaderVar {
  const char* name;
  Shader* shader;

  ShaderVar& operator=(float value);
  ShaderVar& operator=(int value);
  ShaderVar& operator=(const V2& value);
  ShaderVar& operator=(const V3& value);
  ShaderVar& operator=(const V4& value);
  ShaderVar& operator=(const Matrix& value);
  ShaderVar& operator=(const Texture& texture);
};

// One linked GLSL program of a vertex and a fragment shader, read from the
// resource folder "shaders/", expanded by Preprocess and compiled after the
// line "#version 150". Compiled shaders and linked programs are shared by
// file name between every shader that loads them, and deleted when the last
// one lets go.
//
// Every program takes its vertex inputs as vertex_position (0),
// vertex_normal (1), vertex_uv (2) and vertex_color (3), and writes
// fragment_color0 (0) and fragment_linearDepth (1). The renderer passes the
// matrices as the uniforms WORLD, VIEW, PROJ, WORLDIT and WVP.
//
// Failures (a missing file, a compile or link error) are logged and leave
// the shader without a usable program; a failed compile also waits for one
// character on standard input, so that its log can be read. A missing
// uniform is warned about once, and setting it does nothing.
class Shader {
public:
  // Releases the shader's references.
  virtual ~Shader();

  virtual ShaderVar GetVar(const char* name) = 0;
  // Compiles each non-empty source (an empty one keeps the stage's shader)
  // and links them.
  virtual bool CreateFromSource(const std::string& vertexSource, const std::string& fragmentSource) = 0;
  virtual void BindAttribute(uint index, const std::string& name) = 0;
  virtual void BindOutput(uint index, const std::string& name) = 0;
  // Each matrix whose uniform the program has.
  virtual void SetMatrices(const Matrix& world, const Matrix& view, const Matrix& proj, const Matrix& worldIT,
                           const Matrix& wvp) = 0;
  // Lets go of the shaders and the program.
  virtual void Release() = 0;
  // The uniform's location, -1 when the program lacks it.
  virtual int GetLocation(const std::string& name) = 0;
  // Uncached: each file's text comes after its header line(s).
  virtual void LoadWithHeaders(const std::string& vertexName, const std::string& fragmentName,
                               const std::string& vertexHeader, const std::string& fragmentHeader) = 0;
  // Cached by file name.
  virtual void Load(const std::string& vertexName, const std::string& fragmentName) = 0;
  // Forgets the cached files of this shader and loads them again: the way to
  // pick up edited files.
  virtual void Reload() = 0;

  // Uniform setters, by location and by name. Each makes the program current.
  virtual void SetBindable(int location, Bindable& object, int unit) = 0;
  virtual void SetBindable(const std::string& name, Bindable& object, int unit) = 0;
  virtual void SetFloat(int location, float value) = 0;
  virtual void SetFloat(const std::string& name, float value) = 0;
  virtual void SetFloatArray(int location, const std::vector<float>& values) = 0;
  virtual void SetFloatArray(const std::string& name, const std::vector<float>& values) = 0;
  virtual void SetFloat2(int location, const V2& value) = 0;
  virtual void SetFloat2(const std::string& name, const V2& value) = 0;
  virtual void SetFloat3(int location, const V3& value) = 0;
  virtual void SetFloat3(const std::string& name, const V3& value) = 0;
  virtual void SetFloat3Array(int location, const std::vector<V3>& values) = 0;
  virtual void SetFloat3Array(const std::string& name, const std::vector<V3>& values) = 0;
  virtual void SetFloat4(int location, const V4& value) = 0;
  virtual void SetFloat4(const std::string& name, const V4& value) = 0;
  virtual void SetMatrix(int location, const Matrix& value) = 0;
  virtual void SetMatrix(const std::string& name, const Matrix& value) = 0;
  virtual void SetInt(int location, int value) = 0;
  virtual void SetInt(const std::string& name, int value) = 0;
  // The texture's name bound as a 2-D texture on the unit.
  virtual void SetTexture(int location, const Texture& texture, int unit) = 0;
  virtual void SetTexture(const std::string& name, const Texture& texture, int unit) = 0;
  virtual void SetBindableUnit(int location, BindableUnit& object, int unit) = 0;
  virtual void SetBindableUnit(const std::string& name, BindableUnit& object, int unit) = 0;

  // Makes the program current unless it is already.
  virtual void Bind() = 0;

  // The source with each line "#include NAME" replaced by the expanded file
  // "shaders/NAME" (a missing file expands to nothing). An include that
  // would expand a file inside itself, and a line that is exactly
  // "#include", are logged as errors and expand to nothing.
  static std::string Preprocess(const std::string& source);
  // Forgets the cache entries of the two files and of their program,
  // deleting nothing.
  static void ClearCache(const std::string& vertexName, const std::string& fragmentName);
  // The fixed-function pipeline (program 0).
  static void UseFixedFunction();
  static EasyGL::Program GetCurrentProgram();
};

// New shaders, owned by the caller, returned even when loading failed.
Shader* CreateShader();
Shader* CreateShader(const std::string& vertexName, const std::string& fragmentName);
Shader* CreateShader(const std::string& vertexName, const std::string& fragmentName, const std::string& vertexHeader,
                     const std::string& fragmentHeader);

} // namespace Vex
