#pragma once

#include <Vex/Icon.h>

#include <string>

namespace Vex {

class IconImpl : public Icon {
public:
  Reference<Density> density;
  Shader* shader = nullptr; // shared through the shader map, not owned
  V3 origin, du, dv;

  IconImpl(const Reference<Density>& density, const V3& origin, const V3& du, const V3& dv);

  Reference<Density> GetDensity() override;
  Shader* GetShader() override;
  // The fragment shader's header (a null field stops the program).
  std::string GetHeader() const;
};

} // namespace Vex
