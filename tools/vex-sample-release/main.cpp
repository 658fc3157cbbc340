// vex-sample-release OUT_DIR
//
// Writes OUT_DIR/1.0 and OUT_DIR/1.1, two releases of the sample game Veldra:
// the launcher "Veldra.exe", the game "VeldraGame.exe", its library
// "VeldraCore.dll" and the resource archive "resources.bin". The bytes depend
// on nothing but this program, so every build makes the same releases.
//
// Between the versions the files change as a real release's do: code is
// inserted, removed and rewritten, addresses move all over the code, the game
// shrinks, the launcher and the library grow, and archive entries are edited
// and added. The new bytes add up to a patch of about 3 MB, which the updater
// embeds in its 4 MiB image.

#include <Vex/Archive.h>
#include <Vex/Array.h>
#include <Vex/AutoPtr.h>
#include <Vex/ProgramLog.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

// A fixed 64-bit generator (splitmix64), so the output is the same on every
// platform and standard library.
class Random {
public:
  explicit Random(unsigned long long seed) : state(seed) {}
  unsigned long long Next() {
    unsigned long long z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return n ? static_cast<std::size_t>(Next() % n) : 0; }
  unsigned char Byte() { return static_cast<unsigned char>(Next() >> 56); }

private:
  unsigned long long state;
};

void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }
void Append(Bytes& to, const std::string& text) { to.insert(to.end(), text.begin(), text.end()); }

// Bytes that look like machine code: frequent opcodes and small immediates
// mixed with arbitrary bytes.
Bytes Code(Random& random, std::size_t size) {
  static const unsigned char common[] = {0x55, 0x89, 0xE5, 0x8B, 0x45, 0x08, 0x83, 0xEC, 0xC3, 0xE8, 0x50, 0x5D,
                                         0x31, 0xC0, 0x74, 0x75, 0xFF, 0x15, 0x8D, 0x4D, 0x0F, 0xB6, 0x6A, 0x00};
  Bytes bytes(size);
  for (unsigned char& b : bytes) b = random.Below(3) ? random.Byte() : common[random.Below(sizeof common)];
  return bytes;
}

const char* const kWords[] = {"veldra", "iron",   "sword",  "shield", "forest", "river", "stone",  "ember",
                              "frost",  "halvane", "quest",  "keeper", "ancient", "tower", "shadow", "light",
                              "village", "merchant", "potion", "scroll", "dragon", "bridge", "north", "gate"};

std::string Word(Random& random) { return kWords[random.Below(sizeof kWords / sizeof kWords[0])]; }

// Text of about size bytes: one record per line.
std::string Records(Random& random, std::size_t size, const std::string& kind) {
  std::string text;
  for (unsigned id = 1; text.size() < size; ++id) {
    text += kind + "_" + std::to_string(id) + " name=\"" + Word(random) + " " + Word(random) +
            "\" level=" + std::to_string(random.Below(60) + 1) + " value=" + std::to_string(random.Below(5000)) +
            " tags=" + Word(random) + "," + Word(random) + "\r\n";
  }
  return text;
}

// Shader-like source text.
std::string ShaderSource(Random& random, const std::string& name, int functions) {
  std::string text = "// " + name + "\n#include \"common.jsl\"\n\nuniform sampler2D diffuseMap;\nuniform float time;\n\n";
  for (int f = 0; f < functions; ++f) {
    const std::string fn = Word(random) + "_" + Word(random) + std::to_string(f);
    text += "vec4 " + fn + "(vec2 uv, float k) {\n";
    const int lines = 4 + static_cast<int>(random.Below(8));
    for (int l = 0; l < lines; ++l)
      text += "  uv += vec2(" + std::to_string(random.Below(100)) + ".0, " + std::to_string(random.Below(100)) +
              ".0) * k * " + std::to_string(l + 1) + ".0;\n";
    text += "  return texture(diffuseMap, uv) * (0.5 + 0.5 * sin(time * k));\n}\n\n";
  }
  text += "void main() {\n  gl_FragColor = vec4(1.0);\n}\n";
  return text;
}

std::string StringTable(Random& random, std::size_t size) {
  std::string text;
  while (text.size() < size) {
    text += "Veldra: " + Word(random) + " " + Word(random) + " failed to " + Word(random);
    text.push_back('\0');
  }
  return text;
}

// A file laid out like a Windows executable: header, code, read-only data
// with strings, and zero padding to 4 KiB boundaries between them.
struct ExecutableLayout {
  unsigned long long seed;
  std::size_t codeSize;
  std::size_t stringsSize;
  std::size_t dataSize;
};

void PadTo4K(Bytes& bytes) { bytes.resize((bytes.size() + 4095) / 4096 * 4096, 0); }

Bytes Executable(const ExecutableLayout& layout, const std::string& name) {
  Random random(layout.seed);
  Bytes bytes;
  Append(bytes, std::string("MZ\x90\x00\x03\x00\x00\x00", 8));
  bytes.resize(64, 0);
  Append(bytes, "This program cannot be run in DOS mode.\r\r\n$");
  Append(bytes, "PE\0\0" + name + " .text .rdata .data .reloc");
  PadTo4K(bytes);
  Append(bytes, Code(random, layout.codeSize));
  PadTo4K(bytes);
  Append(bytes, StringTable(random, layout.stringsSize));
  PadTo4K(bytes);
  for (std::size_t i = 0; i < layout.dataSize; ++i) bytes.push_back(random.Below(4) ? 0 : random.Byte());
  PadTo4K(bytes);
  return bytes;
}

// A change from one version to the next, at an offset of the old bytes.
struct Edit {
  std::size_t offset;
  std::size_t remove;
  Bytes insert;
};

// The new version: the old bytes with the edits made (edits that would
// overlap an earlier one are left out).
Bytes ApplyEdits(const Bytes& old, std::vector<Edit> edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.offset < b.offset; });
  Bytes bytes;
  std::size_t position = 0;
  for (const Edit& edit : edits) {
    if (edit.offset < position || edit.offset + edit.remove > old.size()) continue;
    bytes.insert(bytes.end(), old.begin() + static_cast<std::ptrdiff_t>(position),
                 old.begin() + static_cast<std::ptrdiff_t>(edit.offset));
    Append(bytes, edit.insert);
    position = edit.offset + edit.remove;
  }
  bytes.insert(bytes.end(), old.begin() + static_cast<std::ptrdiff_t>(position), old.end());
  return bytes;
}

// Edits of a compiled file: whole functions inserted, removed and rewritten
// (sizes in KiB at fractions of the code), and moved addresses: 4 bytes
// changed every few kilobytes of the code between them.
struct CodeChanges {
  std::vector<std::pair<double, std::size_t>> inserted, removed, rewritten;
  std::size_t addressSpacing;
};

Bytes Recompile(const Bytes& old, std::size_t codeStart, std::size_t codeSize, const CodeChanges& changes,
                unsigned long long seed) {
  Random random(seed);
  std::vector<Edit> edits;
  auto at = [&](double fraction) { return codeStart + static_cast<std::size_t>(fraction * codeSize); };
  for (const auto& change : changes.inserted) edits.push_back({at(change.first), 0, Code(random, change.second * 1024)});
  for (const auto& change : changes.removed) edits.push_back({at(change.first), change.second * 1024, Bytes()});
  for (const auto& change : changes.rewritten)
    edits.push_back({at(change.first), change.second * 1024, Code(random, change.second * 1024)});
  // The planned changes must not overlap; the moved addresses fall between them.
  std::vector<Edit> planned = edits;
  std::sort(planned.begin(), planned.end(), [](const Edit& a, const Edit& b) { return a.offset < b.offset; });
  for (std::size_t i = 1; i < planned.size(); ++i)
    if (planned[i].offset < planned[i - 1].offset + planned[i - 1].remove) {
      std::fprintf(stderr, "vex-sample-release: two planned changes overlap at %zu\n", planned[i].offset);
      std::exit(1);
    }
  for (std::size_t offset = codeStart + changes.addressSpacing; offset + 4 < codeStart + codeSize;
       offset += changes.addressSpacing + random.Below(changes.addressSpacing)) {
    Bytes address(4);
    for (unsigned char& b : address) b = random.Byte();
    edits.push_back({offset, 4, address});
  }
  return ApplyEdits(old, edits);
}

Bytes Binary(unsigned long long seed, std::size_t size) {
  Random random(seed);
  Bytes bytes(size);
  for (unsigned char& b : bytes) b = random.Byte();
  return bytes;
}

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Text with lines inserted after every n-th line.
std::string InsertLines(const std::string& text, std::size_t every, const std::string& kind, Random& random) {
  std::string result;
  std::size_t line = 0, start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    result.append(text, start, end - start);
    if (++line % every == 0) result += Records(random, 1, kind + "_new");
    start = end;
  }
  return result;
}

struct Resource {
  std::string name;
  Bytes bytes;
};

std::vector<Resource> Resources10() {
  Random random(0x5EED0003);
  std::vector<Resource> resources;
  const char* const shaders[] = {"common", "terrain", "water", "sky", "ui", "icon"};
  for (int i = 0; i < 6; ++i)
    resources.push_back({std::string("shaders/") + shaders[i] + ".jsl",
                         FromText(ShaderSource(random, shaders[i], 6 + i * 2))});
  resources.push_back({"gamedata/items.txt", FromText(Records(random, 40000, "item"))});
  resources.push_back({"gamedata/quests.txt", FromText(Records(random, 30000, "quest"))});
  const char* const textures[] = {"grass", "rock", "sand", "snow", "bark", "leaves", "water_normal", "sky_gradient"};
  for (int i = 0; i < 8; ++i)
    resources.push_back({std::string("textures/") + textures[i] + ".tex", Binary(0x7E0 + i, 120 * 1024)});
  resources.push_back({"fonts/menus.ttf", Binary(0xF047, 160 * 1024)});
  resources.push_back({"ui/click_on.wav", Binary(0xC11C, 30 * 1024)});
  resources.push_back({"ui/click_off.wav", Binary(0xC11D, 30 * 1024)});
  return resources;
}

std::vector<Resource> Resources11(std::vector<Resource> resources) {
  Random random(0x5EED0011);
  for (Resource& resource : resources) {
    if (resource.name == "shaders/water.jsl" || resource.name == "shaders/terrain.jsl") {
      const std::string text(resource.bytes.begin(), resource.bytes.end());
      resource.bytes = FromText(InsertLines(text, 9, "// tuned", random));
    } else if (resource.name == "gamedata/items.txt") {
      const std::string text(resource.bytes.begin(), resource.bytes.end());
      resource.bytes = FromText(InsertLines(text, 25, "item", random));
    } else if (resource.name == "textures/grass.tex") {
      // Repainted: the second half is new.
      const Bytes repaint = Binary(0x7E0A, resource.bytes.size() / 2);
      std::copy(repaint.begin(), repaint.end(), resource.bytes.begin() + static_cast<std::ptrdiff_t>(repaint.size()));
    } else if (resource.name == "textures/rock.tex") {
      const Bytes detail = Binary(0x7E0B, 60 * 1024);
      std::copy(detail.begin(), detail.end(), resource.bytes.begin() + 20 * 1024);
    }
  }
  resources.push_back({"textures/moss.tex", Binary(0x7E10, 150 * 1024)});
  resources.push_back({"textures/ice.tex", Binary(0x7E11, 150 * 1024)});
  resources.push_back({"shaders/fog.jsl", FromText(ShaderSource(random, "fog", 10))});
  resources.push_back({"sounds/wind.wav", Binary(0x5011, 60 * 1024)});
  return resources;
}

bool WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) std::fprintf(stderr, "vex-sample-release: cannot write %s\n", path.string().c_str());
  return static_cast<bool>(file);
}

bool WriteArchive(const fs::path& path, const std::vector<Resource>& resources) {
  std::error_code error;
  fs::remove(path, error);
  {
    Vex::AutoPtr<Vex::Archive> archive(Vex::Archive::Open(path.string()));
    for (const Resource& resource : resources) {
      const Vex::Array<Vex::uchar> bytes(resource.bytes.data(), static_cast<Vex::uint>(resource.bytes.size()));
      archive->Write(resource.name, bytes);
    }
  } // the archive writes its file when it goes
  if (!fs::is_regular_file(path, error)) {
    std::fprintf(stderr, "vex-sample-release: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

struct ExecutableRelease {
  const char* name;
  ExecutableLayout layout;
  CodeChanges changes;
};

} // namespace

int main(int argc, char** argv) {
  Vex::ProgramLog::KeepToConsole();
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(argc == 2 ? stdout : stderr,
                 "Usage: vex-sample-release OUT_DIR\n\nWrites the sample releases OUT_DIR/1.0 and OUT_DIR/1.1.\n");
    return argc == 2 ? 0 : 2;
  }
  const fs::path out(argv[1]), old = fs::path(argv[1]) / "1.0", current = fs::path(argv[1]) / "1.1";
  std::error_code error;
  fs::create_directories(old, error);
  fs::create_directories(current, error);
  if (!fs::is_directory(old) || !fs::is_directory(current)) {
    std::fprintf(stderr, "vex-sample-release: cannot create the folders in %s\n", out.string().c_str());
    return 1;
  }

  // Sizes in bytes; changes at fractions of the code, in KiB.
  const ExecutableRelease executables[] = {
      // The launcher grows.
      {"Veldra.exe", {0x5EED0001, 420 * 1024, 48 * 1024, 24 * 1024},
       {{{0.2, 40}, {0.55, 40}, {0.9, 40}}, {}, {{0.35, 30}, {0.7, 30}}, 3000}},
      // The game shrinks.
      {"VeldraGame.exe", {0x5EED0002, 2900 * 1024, 160 * 1024, 64 * 1024},
       {{{0.05, 250}, {0.33, 300}, {0.55, 280}, {0.77, 200}, {0.95, 170}},
        {{0.10, 400}, {0.38, 350}, {0.60, 300}, {0.80, 350}},
        {{0.26, 120}, {0.71, 120}},
        4000}},
      // The library grows.
      {"VeldraCore.dll", {0x5EED0004, 1400 * 1024, 96 * 1024, 32 * 1024},
       {{{0.1, 200}, {0.45, 200}, {0.8, 200}}, {{0.3, 100}, {0.6, 100}}, {{0.15, 150}, {0.68, 150}}, 3500}},
  };
  for (const ExecutableRelease& release : executables) {
    const Bytes v10 = Executable(release.layout, release.name);
    const Bytes v11 = Recompile(v10, 4096, release.layout.codeSize, release.changes, release.layout.seed + 11);
    if (!WriteBytes(old / release.name, v10) || !WriteBytes(current / release.name, v11)) return 1;
  }
  const std::vector<Resource> resources = Resources10();
  if (!WriteArchive(old / "resources.bin", resources) || !WriteArchive(current / "resources.bin", Resources11(resources)))
    return 1;
  return 0;
}
