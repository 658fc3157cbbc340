/*
 * Keeps what one shader has to remember between calls: its program, the shaders of the two stages,
 * the file names it was loaded by and the places of the five matrix uniforms. Its data is public,
 * so code that includes this header can read the raw handles, and can also change them past the
 * methods. A program has to be loaded or created before the uniform setters have anything to act
 * on, since locations belong to a linked program.
 */
#pragma once

// The one implementation of Shader. Internal: the tests look at its handles.

#include <Vex/Shader.h>

namespace Vex {

class ShaderImpl : public Shader {
public:
  EasyGL::Program program;
  uint vertexShader = 0;   // held by this shader (a reference counted), or 0
  uint fragmentShader = 0;
  // OpenGL ignores a uniform set at location -1, so a matrix that the program lacks needs no other
  // mark than this starting value.
  int worldLocation = -1, viewLocation = -1, projLocation = -1, worldITLocation = -1, wvpLocation = -1;
  // Reload takes no names, so these two tell it which files to load again.
  std::string vertexName; // as given to Load
  std::string fragmentName;
  // This shader linked its program (not taken from the cache); binding
  // attributes and outputs then makes it current first.
  bool linked = false;

  ~ShaderImpl() override;

  ShaderVar GetVar(const char* name) override;
  bool CreateFromSource(const std::string& vertexSource, const std::string& fragmentSource) override;
  // OpenGL applies an attribute or output binding at the next link; a program that is already
  // linked keeps its old ones until then.
  void BindAttribute(uint index, const std::string& name) override;
  void BindOutput(uint index, const std::string& name) override;
  void SetMatrices(const Matrix& world, const Matrix& view, const Matrix& proj, const Matrix& worldIT,
                   const Matrix& wvp) override;
  void Release() override;
  int GetLocation(const std::string& name) override;
  void LoadWithHeaders(const std::string& vertexName, const std::string& fragmentName,
                       const std::string& vertexHeader, const std::string& fragmentHeader) override;
  void Load(const std::string& vertexName, const std::string& fragmentName) override;
  void Reload() override;

  void SetBindable(int location, Bindable& object, int unit) override;
  void SetBindable(const std::string& name, Bindable& object, int unit) override;
  void SetFloat(int location, float value) override;
  void SetFloat(const std::string& name, float value) override;
  void SetFloatArray(int location, const std::vector<float>& values) override;
  void SetFloatArray(const std::string& name, const std::vector<float>& values) override;
  void SetFloat2(int location, const V2& value) override;
  void SetFloat2(const std::string& name, const V2& value) override;
  void SetFloat3(int location, const V3& value) override;
  void SetFloat3(const std::string& name, const V3& value) override;
  void SetFloat3Array(int location, const std::vector<V3>& values) override;
  void SetFloat3Array(const std::string& name, const std::vector<V3>& values) override;
  void SetFloat4(int location, const V4& value) override;
  void SetFloat4(const std::string& name, const V4& value) override;
  void SetMatrix(int location, const Matrix& value) override;
  void SetMatrix(const std::string& name, const Matrix& value) override;
  void SetInt(int location, int value) override;
  void SetInt(const std::string& name, int value) override;
  void SetTexture(int location, const Texture& texture, int unit) override;
  void SetTexture(const std::string& name, const Texture& texture, int unit) override;
  void SetBindableUnit(int location, BindableUnit& object, int unit) override;
  void SetBindableUnit(const std::string& name, BindableUnit& object, int unit) override;

  void Bind() override;

private:
  // Locations hold for one link of one program, so the five cached values are out of date once
  // program is replaced or linked again.
  void LookUpMatrixLocations();
};

} // namespace Vex
