/*
 * Turns density fields into icon shaders and shares those shaders. An icon holds its field and
 * rectangle; its first GetShader call builds the header text, looks for an equal one in a
 * process-wide map and creates a shader only when none is found. The fixed icons live in function
 * statics, while CreateIcon and Random hand out new objects.
 */
#include <Vex/Icon.h>

#include <Vex/Hash.h>
#include <Vex/IconField.h>
#include <Vex/IconImpl.h>
#include <Vex/Shader.h>

#include <map>
#include <memory>
#include <vector>

namespace Vex {
namespace {

// Every icon shader ever built, by the Hash of its header; the headers are
// kept beside them, so that headers that hash alike do not share a shader.
struct IconShader {
  std::string header;
  Shader* shader;
};
std::map<uint, std::vector<IconShader>>& ShaderMap() {
  // Allocated once and not freed, so the map stays usable while static objects are destroyed at
  // exit.
  static std::map<uint, std::vector<IconShader>>* map = new std::map<uint, std::vector<IconShader>>();
  return *map;
}

Icon* FixedIcon(Reference<Density> (*field)()) {
  return CreateIcon(field(), IconField::kOrigin, IconField::kDU, IconField::kDV);
}

} // namespace

Icon::~Icon() {}

IconImpl::IconImpl(const Reference<Density>& density_, const V3& origin_, const V3& du_, const V3& dv_)
    : density(density_), origin(origin_), du(du_), dv(dv_) {}

Reference<Density> IconImpl::GetDensity() { return density; }

std::string IconImpl::GetHeader() const { return IconField::Header(density, origin, du, dv); }

Shader* IconImpl::GetShader() {
  if (shader) return shader;
  const std::string header = GetHeader();
  // Indexing creates an empty list for a new hash, and std::map keeps this reference valid for the
  // push_back below.
  std::vector<IconShader>& built = ShaderMap()[Hash(header.data(), static_cast<uint>(header.size()))];
  for (const IconShader& entry : built)
    if (entry.header == header) return shader = entry.shader;
  shader = CreateShader("vert_ui.jsl", "frag_ui_icon.jsl", "", header);
  built.push_back({header, shader});
  return shader;
}

Icon* CreateIcon(const Reference<Density>& density, const V3& origin, const V3& du, const V3& dv) {
  return new IconImpl(density, origin, du, dv);
}

Icon* Icon::Bullet() {
  static const std::unique_ptr<Icon> icon(FixedIcon(&IconField::Bullet));
  return icon.get();
}

Icon* Icon::Close() {
  static const std::unique_ptr<Icon> icon(FixedIcon(&IconField::Close));
  return icon.get();
}

Icon* Icon::Expand() {
  static const std::unique_ptr<Icon> icon(FixedIcon(&IconField::Expand));
  return icon.get();
}

Icon* Icon::Random(int seed) {
  // The generator is needed only while the field is built, so it is freed on return.
  const std::unique_ptr<RandomGenerator> generator(CreateLCG(seed));
  return CreateIcon(IconField::Random(*generator), IconField::kOrigin, IconField::kDU, IconField::kDV);
}

} // namespace Vex
