#pragma once

#include <Vex/Density.h>
#include <Vex/Reference.h>
#include <Vex/Vector.h>

namespace Vex {

class Shader;

// A resolution-independent symbol: a density field sampled over a
// rectangle of the field's space, drawn on the GPU through a fragment
// shader made for the field. The icon's point (u, v), each from 0 to 1,
// samples the field at origin + u * du + v * dv.
//
// The shader is built on the first GetShader: the header
//   "#define FIELDFN " + the field's expression of p
//   "\n#define ORIGIN " + origin + "\n#define DU " + du + "\n#define DV " + dv
// (vectors as "V3(x,y,z)" with six significant digits, no final newline)
// goes in front of "frag_ui_icon.jsl", linked with "vert_ui.jsl". Shaders
// are kept for the life of the process in a map by the Hash of the header,
// so icons with one header share one shader (headers that differ but hash
// alike get shaders of their own). A build that fails is logged and kept:
// the icon goes on returning that shader.
//
// Fields that compile: finite numbers, polyhedra with at least one plane,
// and few mirrors above any point of the tree (each mirror prints its point
// expression twice, so the text doubles with each; random icons stack at
// most four). A null field stops the program (the null-reference invariant)
// when the shader is built.
class Icon {
public:
  // Releases the field.
  virtual ~Icon();
  // A new reference to the field.
  virtual Reference<Density> GetDensity() = 0;
  // The icon's shader, built on the first call.
  virtual Shader* GetShader() = 0;

  // The fixed icons, made on first use and shared (never delete them): a
  // disc, a cross and two chevrons pointing right (+x).
  static Icon* Bullet();
  static Icon* Close();
  static Icon* Expand();
  // A new procedural icon (the caller owns it): the same seed always gives
  // the same icon. The draws come from CreateLCG(int).
  static Icon* Random(int seed);
};

// A new icon holding a reference to the field (the caller owns it).
Icon* CreateIcon(const Reference<Density>& density, const V3& origin, const V3& du, const V3& dv);

} // namespace Vex
