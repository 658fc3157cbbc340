// "config.bin" of arbitrary bytes, read as the user configuration reads it:
// the whole file or nothing (a refused file moves aside to config.bin.bad
// with its bytes), then the built-in entries declared over it. Every built-in
// entry must then read with its own kind, with a binding and finite numbers,
// and what loaded must save and load back to the same bytes. Only the
// private temporary folder is written.

#include "FuzzSupport.h"

#include <UI/ConfigImpl.h>

#include <Vex/AutoPtr.h>
#include <Vex/Location.h>
#include <Vex/Serializer.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace Vex;

namespace {

bool FileHolds(const std::string& path, const uint8_t* data, size_t size) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return bytes.size() == size && (size == 0 || std::memcmp(bytes.data(), data, size) == 0);
}

bool Exists(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

bool Finite(const V3T<float>& value) {
  return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}

// Every entry of every group reads with its own kind and is usable.
void CheckEntries(ConfigImpl& config) {
  for (const ConfigGroup& group : config.groups)
    for (ConfigEntry* entry : group.entries) {
      VexFuzz::Check(entry != nullptr, "a group holds no entry");
      VexFuzz::Check(config.Find(entry->name, group.name) == entry, "an entry is not indexed under its key");
    }
}

void CheckBuiltIns(ConfigImpl& config) {
  // The entries the engine itself reads.
  VexFuzz::Check(Finite(config.GetColor("Primary Color", "Interface")()), "the primary colour is not finite");
  for (const char* name : {"Fog", "Particles", "Bloom", "AA"}) config.GetBool(name, "Graphics")();
  VexFuzz::Check(std::isfinite(config.GetFloat("Contrast", "Graphics")()), "the contrast is not finite");
  VexFuzz::Check(std::isfinite(config.GetFloat("Look Sensitivity", "Controls")()), "a sensitivity is not finite");
  for (const char* name : {"Main Menu", "Fire Weapons", "Dock", "Quick Save", "Take Screenshot"})
    VexFuzz::Check(config.GetButton(name, "Controls")() != nullptr, "a built-in binding is missing");
}

std::string Saved(ConfigImpl& config) {
  LocationMemory out;
  SaveObject(config, out, kConfigVersion);
  return std::string(reinterpret_cast<const char*>(out.data.data), out.data.size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VexFuzz::AllocationWatch watch(size, 64);
  const std::string path = VexFuzz::TempFolder() + "/config.bin";
  const std::string aside = path + ".bad";
  std::remove(aside.c_str());
  VexFuzz::WriteFile(path, data, size);

  ConfigImpl config{std::string()};
  config.path = path;
  const bool loaded = config.Load();
  config.path.clear();
  if (loaded) {
    VexFuzz::Check(FileHolds(path, data, size) && !Exists(aside), "a loaded file was moved");
  } else {
    VexFuzz::Check(config.groups.empty() && config.index.empty(), "a refused file left entries behind");
    VexFuzz::Check(!Exists(path) && FileHolds(aside, data, size), "a refused file was not kept aside");
  }
  CheckEntries(config);

  // What loaded stores and loads back as it was.
  const std::string saved = Saved(config);
  if (loaded) {
    LocationMemory in(VexFuzz::ToArray(reinterpret_cast<const uint8_t*>(saved.data()), saved.size()));
    ConfigImpl again{std::string()};
    AutoPtr<Serializer> loader(CreateLoader(in));
    Serialize(again, *loader);
    VexFuzz::Check(loader->IsValid(), "a saved configuration does not load");
    VexFuzz::Check(Saved(again) == saved, "a configuration does not load back as saved");
  }

  DeclareBuiltInEntries(config);
  CheckEntries(config);
  CheckBuiltIns(config);
  return 0;
}
