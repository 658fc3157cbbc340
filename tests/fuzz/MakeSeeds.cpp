// Writes the seed inputs of every fuzz target, made from real streams and
// files of the engine, below OUTDIR/<target>/.
//
//   fuzz_make_seeds OUTDIR

#include <UI/ConfigImpl.h>

#include <Vex/Archive.h>
#include <Vex/Density.h>
#include <Vex/Diff.h>
#include <Vex/AutoPtr.h>
#include <Vex/Location.h>
#include <Vex/Patch.h>
#include <Vex/PatchImpl.h>
#include <Vex/PatchDigests.h>
#include <Vex/ProgramLog.h>
#include <Vex/Serializer.h>
#include <Vex/TextureData.h>

#include "support/Bytes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Vex;
using VexTest::Bytes;
using VexTest::ToBytes;

namespace {

// Set by main before the first seed function runs; Put builds every output path from it.
fs::path outRoot;

// Writes one seed as outRoot/target/name, replacing a file of that name. The folder is made on
// demand, so a new target needs no other setup. A failure seen here ends the whole program with
// status 1 and leaves the seeds already written in place.
void Put(const std::string& target, const std::string& name, const Array<uchar>& bytes) {
  const fs::path folder = outRoot / target;
  fs::create_directories(folder);
  std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
  if (bytes.size) file.write(reinterpret_cast<const char*>(bytes.data), bytes.size);
  if (!file) {
    std::fprintf(stderr, "cannot write %s\n", (folder / name).string().c_str());
    std::exit(1);
  }
}

// A saver's whole output, slack included, as the engine writes it.
Array<uchar> Stream(int version, const std::function<void(Serializer&)>& body) {
  LocationMemory out;
  {
    // The saver lives in its own scope, so it is gone before out.data is read and anything it
    // writes on its way out is in the result.
    AutoPtr<Serializer> saver(CreateSaver(out, version));
    body(*saver);
  }
  return out.data;
}

// Items of the primitives harness: an opcode, then a value of its kind.
void PrimitiveSeeds() {
  const std::string target = "serializer_primitives";
  Put(target, "compact-forms", Stream(0, [](Serializer& s) {
        // Zero, the largest 32-bit value, and neighbours on both sides of two steps: 253 and 254,
        // 65535 and 65536.
        for (uint value : {0u, 253u, 254u, 65535u, 65536u, 0xFFFFFFFFu}) {
          uchar op = 0;
          Serialize(op, s);
          Serialize(value, s);
        }
      }));
  Put(target, "every-kind", Stream(1, [](Serializer& s) {
        uchar op = 1;
        std::string text = "veldra";
        // The comma operator runs its left side first, so the opcode always precedes its value in
        // the stream.
        Serialize(op, s), Serialize(text, s);
        op = 2;
        bool flag = true;
        Serialize(op, s), Serialize(flag, s);
        op = 3;
        int number = -2;
        Serialize(op, s), Serialize(number, s);
        op = 4;
        float ratio = 1.5f;
        Serialize(op, s), Serialize(ratio, s);
        op = 5;
        double precise = 0.1;
        Serialize(op, s), Serialize(precise, s);
        op = 6;
        int shade = 7;
        Serialize(op, s), Serialize(shade, s);
        op = 7;
        std::vector<uint> compacts = {1, 300, 70000};
        Serialize(op, s), Serialize(compacts, s);
        op = 8;
        std::vector<std::string> texts = {"a", "", "resources.bin"};
        Serialize(op, s), Serialize(texts, s);
        op = 9;
        std::vector<int> numbers = {1, -1, 1 << 30};
        Serialize(op, s), Serialize(numbers, s);
        op = 10;
        std::vector<bool> flags = {true, false, true};
        Serialize(op, s);
        // The elements of a std::vector<bool> are proxies, not bool objects a reference can bind
        // to, so the count and then a copy of each flag are written by hand.
        std::size_t count = flags.size();
        SerializeCount(count, s);
        for (bool value : flags) Serialize(value, s);
        op = 11;
        Array<uchar> bytes = ToBytes("bytes");
        Serialize(op, s), Serialize(bytes, s);
        op = 12;
        std::vector<std::vector<uint>> nested = {{1, 2}, {}, {65536}};
        Serialize(op, s), Serialize(nested, s);
        op = 13;
        // This last item is a bare count: 1023 is written and no elements follow it.
        count = 1023;
        Serialize(op, s), SerializeCount(count, s);
      }));
  Put(target, "long-string", Stream(0, [](Serializer& s) {
        uchar op = 1;
        // 300 characters, so the length does not fit in one byte.
        std::string text(300, 'x');
        Serialize(op, s), Serialize(text, s);
      }));
}

// Has the same form as the list in LocationStreamFuzz.cpp, so that harness can load what is
// written here. A change to the layout of one needs the same change in the other.
struct LocationList {
  std::vector<AutoPtr<Location>> locations;
};

void Serialize(LocationList& list, Serializer& serializer) { Serialize(list.locations, serializer); }

// Takes ownership of the raw pointers and frees them when the list goes. Each non-null pointer may
// therefore appear once only; a null one is allowed and is stored as an empty owner.
Array<uchar> Locations(std::vector<Location*> locations) {
  LocationList list;
  for (Location* location : locations) list.locations.emplace_back(location);
  return Stream(0, [&](Serializer& s) { Serialize(list, s); });
}

void LocationSeeds() {
  const std::string target = "location_stream";
  Put(target, "empty", Locations({}));
  Put(target, "file", Locations({new LocationFile("veldra.exe")}));
  Put(target, "memory", Locations({new LocationMemory(ToBytes("in memory"))}));
  Put(target, "resource", Locations({new LocationResource("shaders/icon.jsl")}));
  Put(target, "mixed", Locations({nullptr, new LocationFile("data/Veldra.dll"), new LocationMemory(Array<uchar>()),
                                  new LocationResource("fonts/menus.ttf"), new LocationFile("resources.bin")}));
  // Corrupt streams the loader must refuse: one location handed to two
  // owners, a class id nobody registered.
  Put(target, "two-owners", Bytes({0, 0, 0, 0, 2, 2, 0, 1, 'a', 2}));
  Put(target, "unknown-class", Bytes({0, 0, 0, 0, 1, 2, 9, 0}));
}

// A real archive written by the engine, as its file's bytes.
Array<uchar> ArchiveFile(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The archive is built in a scratch folder because Save writes to a file. That folder is removed
  // again once the bytes are back in memory.
  const fs::path folder = fs::temp_directory_path() / ("vex-seeds-" + std::to_string(std::rand()));
  fs::create_directories(folder);
  const std::string path = (folder / "resources.bin").string();
  {
    AutoPtr<Archive> archive(Archive::Open(path));
    for (const auto& entry : entries) archive->Write(entry.first, ToBytes(entry.second));
    // Without entries Save is not called. The file is written directly as 8 bytes, the length of
    // the magic plus the count and the shortest input that ArchiveEntryCount does not refuse for
    // its size.
    if (entries.empty()) {
      const uchar empty[8] = {0x27, 0x7E, 0xBA, 0x00, 0, 0, 0, 0};
      LocationFile(path).Write(Array<uchar>(empty, 8));
    } else if (!archive->Save()) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
  }
  // Read only after the archive's scope has ended, and before remove_all deletes the file.
  AutoPtr<Array<uchar>> bytes(LocationFile(path).Read());
  fs::remove_all(folder);
  return *bytes;
}

void ArchiveSeeds() {
  const Array<uchar> empty = ArchiveFile({});
  const Array<uchar> one = ArchiveFile({{"shaders/icon.jsl", "void main() {}\n"}});
  const Array<uchar> three =
      ArchiveFile({{"Fonts/Menus.ttf", "font"}, {"textures/sky.png", std::string(200, '\x7f')}, {"ui/click_on.wav", ""}});
  // Drops the last 40 bytes but keeps the header, so the count still speaks of the whole archive.
  // The cut to 20 bytes below keeps the 8 header bytes and only 12 of what follows.
  Array<uchar> cut(three.data, three.size - 40);
  for (const std::string target : {"archive", "archive_list"}) {
    Put(target, "empty", empty);
    Put(target, "one-entry", one);
    Put(target, "three-entries", three);
    Put(target, "cut-in-the-data", cut);
    Put(target, "cut-in-the-directory", Array<uchar>(three.data, 20));
  }
  // Made for the list tool alone, since ArchiveFuzz returns at once on a wrong magic. The text has
  // nine bytes, long enough for a header, so it is not turned away by its length.
  Put("archive_list", "not-an-archive", ToBytes("just text"));
}

void DigestSeeds() {
  const std::string target = "patch_digests";
  for (uint count : {0u, 1u, 4u}) {
    PatchDigests digests;
    for (uint i = 0; i < count; ++i) {
      EntryDigests entry;
      // The lengths differ between old and new in each entry: entry 0 has 0 old bytes and 1 new
      // one, entry 3 has 9 and 16. The old side of the first entry is thus the digest of empty
      // content.
      entry.oldBytes = FileDigest::Of(ToBytes(std::string(i * 3, 'o')));
      entry.newBytes = FileDigest::Of(ToBytes(std::string(i * 5 + 1, 'n')));
      digests.entries.push_back(entry);
    }
    Put(target, "entries-" + std::to_string(count), Stream(0, [&](Serializer& s) { Serialize(digests, s); }));
  }
  // The body writes nothing, so the seed holds just what the saver itself puts out.
  Put(target, "slack-only", Stream(0, [](Serializer&) {}));
}

// Diffs between small made-up versions of a file, as `vex-patch diff` writes them.
void DiffSeeds() {
  const std::string target = "diff_stream";
  std::string old;
  // The cast keeps the low eight bits: for i = 10 the value is 370 ^ 1 = 371, which is stored as
  // 115. Being computed, the content is the same in every run.
  for (int i = 0; i < 300; ++i) old += static_cast<char>((i * 37) ^ (i >> 3));
  std::string edited = old;
  // Twenty bytes replace twenty, so what follows keeps its position; the tail then makes the
  // target 310 bytes long against 300 in the source.
  edited.replace(100, 20, "twenty new bytes....");
  edited += "and a tail";
  const std::pair<const char*, std::pair<std::string, std::string>> pairs[] = {
      {"edited", {old, edited}},
      {"same", {old, old}},
      {"from-nothing", {"", "a file the patch creates"}},
      {"to-nothing", {old, ""}},
  };
  for (const auto& pair : pairs) {
    AutoPtr<Diff> diff = CreateDiff(ToBytes(pair.second.first), ToBytes(pair.second.second), 16);
    // Serialized through the AutoPtr rather than the object, because DiffStreamFuzz loads it into
    // an AutoPtr<Diff>.
    Put(target, pair.first, Stream(0, [&](Serializer& s) { Serialize(diff, s); }));
  }
}

// Patches of small made-up releases, with and without digests: one whose
// entries are memory locations (the patch harness applies it in memory) and
// one of files named as the updater names them.
void PatchSeeds() {
  std::string old;
  for (int i = 0; i < 200; ++i) old += static_cast<char>((i * 53) ^ (i >> 2));
  std::string edited = old;
  edited.replace(40, 10, "0123456789");
  AutoPtr<Patch> memory(CreatePatch());
  memory->Add(LocationMemory(ToBytes(old)), LocationMemory(ToBytes(edited)));
  // An empty old side stands for a file that the patch creates.
  memory->Add(LocationMemory(Array<uchar>()), LocationMemory(ToBytes("created")));
  const fs::path folder = fs::temp_directory_path() / ("vex-seeds-" + std::to_string(std::rand()));
  fs::create_directories(folder);
  const std::string oldFile = (folder / "old.bin").string(), newFile = (folder / "new.bin").string();
  LocationFile(oldFile).Write(ToBytes(old));
  LocationFile(newFile).Write(ToBytes(edited + "more"));
  AutoPtr<Patch> files(CreatePatch());
  files->Add(LocationFile(oldFile), LocationFile(newFile));
  // Add was given paths in the temporary folder. Replacing the location keeps the path of this
  // machine out of the seed and gives the entry a plain file name instead.
  static_cast<PatchImpl&>(*files).entries[0].location = new LocationFile("Veldra.exe");
  fs::remove_all(folder);

  // Two targets, with and without digests, for two patches give eight files, such as
  // patch_info/memory-without-digests.
  for (const std::string target : {"patch_stream", "patch_info"}) {
    for (int digests = 0; digests < 2; ++digests) {
      const std::string suffix = digests ? "" : "-without-digests";
      for (AutoPtr<Patch>* patch : {&memory, &files}) {
        PatchImpl& impl = static_cast<PatchImpl&>(**patch);
        // Both patches are used again in later passes, so the digests are emptied only for one
        // save and then put back. Without the restore, the pass that should include digests would
        // write none.
        const PatchDigests kept = impl.digests;
        if (!digests) impl.digests = PatchDigests();
        LocationMemory out;
        SavePatchStream(*patch, out, 0);
        Put(target, std::string(patch == &memory ? "memory" : "files") + suffix, out.data);
        impl.digests = kept;
      }
    }
  }
}

// Density trees as the engine stores them: shapes, combinators, a shared node.
void DensitySeeds() {
  const std::string target = "density_stream";
  // This node is used again in the trees below. In "shared" it is both the left operand and the
  // shape under Translate, so one object is reached by two paths.
  Reference<Density> sphere = DensitySphere(V3(0, 0, 0), 1);
  Reference<Density> box = DensityBox(V3(1, 0, 0), V3(0.5f, 0.5f, 0.5f), 0.1f);
  const std::pair<const char*, Reference<Density>> trees[] = {
      {"sphere", sphere},
      {"union", sphere->Union(box, 0.2f)},
      {"shared", sphere->Subtract(sphere->Translate(V3(0.5f, 0, 0)), 0)},
      {"repeat", DensityBox(V3(0, 0, 0), V3(1, 1, 1), 0)->Repeat(V3(2, 2, 2), V3(1, 1, 1))},
      {"polyhedron", DensityPolyhedron({PlaneT<float>(V3(0, 1, 0), 1)}, 0)},
  };
  for (const auto& tree : trees) {
    // The pairs are const, while Serialize works on an object it could also load into. The copy is
    // only of the reference and still leads to the same nodes.
    Reference<Density> root = tree.second;
    Put(target, tree.first, Stream(0, [&](Serializer& s) { Serialize(root, s); }));
  }
}

// Texture records as a texture stores them: a few sizes and formats.
void TextureRecordSeeds() {
  const std::string target = "texture_record";
  const struct {
    const char* name;
    uint width, height;
    EasyGL::TextureFormat::Enum format;
  } records[] = {{"empty", 0, 0, EasyGL::TextureFormat::RGBA8},
                 {"2x2", 2, 2, EasyGL::TextureFormat::RGBA8},
                 {"wide-float", 70, 1, EasyGL::TextureFormat::RGBA32F}};
  for (const auto& r : records) {
    TextureRecord record;
    record.width = r.width;
    record.height = r.height;
    record.format = r.format;
    record.pixels = Array<uchar>(r.width * r.height * 4);
    // The cast wraps at 256, so i = 20 gives 260 and is stored as 4. The empty record has no
    // pixels and skips the loop.
    for (uint i = 0; i < record.pixels.size; ++i) record.pixels[i] = static_cast<uchar>(i * 13);
    Put(target, r.name, Stream(0, [&](Serializer& s) { Serialize(record, s); }));
  }
}

} // namespace

// "config.bin" as the user configuration stores it: the defaults, edited
// bindings, an axis button and an axis entry.
void ConfigSeeds() {
  const std::string target = "config";
  // Saves under kConfigVersion, unlike Stream's callers above, which pass 0 or 1. ConfigFuzz saves
  // with the same constant.
  const auto stored = [](ConfigImpl& config) {
    LocationMemory out;
    SaveObject(config, out, kConfigVersion);
    return out.data;
  };
  // The braces matter: with parentheses around std::string() this would declare a function. The
  // same object is edited step by step, so each later seed also carries the earlier edits.
  ConfigImpl config{std::string()};
  DeclareBuiltInEntries(config);
  Put(target, "defaults", stored(config));
  // Find gives a general entry and the cast is not checked, so each name must belong to an entry
  // of the kind it is cast to. The built-in entries have to be declared before this.
  static_cast<ConfigEntryButton*>(config.Find("Reload", "Controls"))->button = Button::Create(Key::G, false, false, false);
  static_cast<ConfigEntryButton*>(config.Find("Quick Save", "Controls"))->button = new JoystickButton(1, 3);
  static_cast<ConfigEntryButton*>(config.Find("Dock", "Controls"))->button = Button::Create(Key::D, false, true, true);
  static_cast<ConfigEntryFloat*>(config.Find("Contrast", "Graphics"))->value = 1.375f;
  Put(target, "edited-bindings", stored(config));
  static_cast<ConfigEntryButton*>(config.Find("Thrust Forward", "Controls"))->button =
      new AxisButton(Axis::Create(0, JoystickAxis::Y), -1);
  AutoPtr<Axis> look = Axis::CreateMouseX();
  // AddFloat is called on the result of AddAxis, so both entries go into the same configuration.
  config.AddAxis("Look X", "Controls", look)->AddFloat("Panel Opacity", "Interface", 0, 1, 0.75f);
  Put(target, "axis-button", stored(config));
  // Entries the engine cannot read: another kind under a built-in key, a
  // number that is not finite, a button without a binding.
  ConfigImpl unusable{std::string()};
  // Fog is read with GetBool by ConfigFuzz but stored here as a float, which makes the kinds
  // clash. The built-in entries are not declared on this object; the harness declares them over it
  // after loading.
  unusable.AddFloat("Fog", "Graphics", 0, 1, 0.5f)->AddFloat("Contrast", "Graphics", 1, 1.5f, 1.25f);
  // Contrast is added with a value inside its range of 1 to 1.5 and only then overwritten in the
  // field, which puts the NaN in place without passing it to AddFloat.
  static_cast<ConfigEntryFloat*>(unusable.Find("Contrast", "Graphics"))->value = std::nanf("");
  AutoPtr<Button> none;
  unusable.AddButton("Dock", "Controls", none);
  Put(target, "unusable-entries", stored(unusable));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: fuzz_make_seeds OUTDIR\n", stderr);
    return 1;
  }
  ProgramLog::KeepToConsole();
  // Must come before the seed functions, which all write below this folder.
  outRoot = argv[1];
  PrimitiveSeeds();
  LocationSeeds();
  ArchiveSeeds();
  DigestSeeds();
  DiffSeeds();
  PatchSeeds();
  DensitySeeds();
  TextureRecordSeeds();
  ConfigSeeds();
  return 0;
}
