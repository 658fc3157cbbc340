// The serializer's primitives over arbitrary bytes: after the 4-byte version,
// each item is an opcode byte choosing the kind of value that follows. A load
// must end valid or invalid without crashing or over-allocating, and what
// loads valid must save and load back to equal values.

#include "FuzzSupport.h"

#include <Vex/AutoPtr.h>
#include <Vex/Location.h>
#include <Vex/Serializer.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Vex;

namespace {

// The fixed underlying type int lets the enum hold any int, so a value other than 1 or 7 can be
// stored and compared too.
enum class Shade : int { kLight = 1, kDark = 7 };

// One stream item: op picks the single field that is saved, loaded and compared, and the rest keep
// their defaults.
struct Item {
  uchar op = 0;
  uint compact = 0;
  std::string text;
  bool flag = false;
  int number = 0;
  float ratio = 0;
  double precise = 0;
  Shade shade = Shade::kLight;
  std::vector<uint> compacts;
  std::vector<std::string> texts;
  std::vector<int> numbers;
  std::vector<bool> flags;
  Array<uchar> bytes;
  std::vector<std::vector<uint>> nested;
};

// Cases 0 to 12 plus the default of the switches below. Opcodes wrap around it, so opcode 200 is
// kind 4 (200 - 14 * 14), the float.
const int kKinds = 14;

// Serves both loading and saving, the direction being the serializer's. The opcode goes first
// because a load needs it to choose the field.
void Serialize(Item& item, Serializer& serializer) {
  Serialize(item.op, serializer);
  if (!serializer.IsValid()) return;
  switch (item.op % kKinds) {
    case 0: Serialize(item.compact, serializer); break;
    case 1: Serialize(item.text, serializer); break;
    case 2: Serialize(item.flag, serializer); break;
    case 3: Serialize(item.number, serializer); break;
    case 4: Serialize(item.ratio, serializer); break;
    case 5: Serialize(item.precise, serializer); break;
    case 6: Serialize(item.shade, serializer); break;
    case 7: Serialize(item.compacts, serializer); break;
    case 8: Serialize(item.texts, serializer); break;
    case 9: Serialize(item.numbers, serializer); break;
    case 10: Serialize(item.flags, serializer); break;
    case 11: Serialize(item.bytes, serializer); break;
    case 12: Serialize(item.nested, serializer); break;
    default: {
      // Kind 13 shares compact with kind 0 but goes through a local size_t: a save starts from the
      // stored value, a load writes the result back.
      std::size_t count = item.compact;
      SerializeCount(count, serializer);
      item.compact = static_cast<uint>(count);
      break;
    }
  }
}

// Compares bits because == would reject a NaN that came back intact and accept -0 in place of 0.
bool SameBits(const void* a, const void* b, std::size_t size) { return std::memcmp(a, b, size) == 0; }

// Opcodes must match in full, so 0 and 14 differ although both select compact.
bool Equal(const Item& a, const Item& b) {
  if (a.op != b.op) return false;
  switch (a.op % kKinds) {
    case 0: return a.compact == b.compact;
    case 1: return a.text == b.text;
    case 2: return a.flag == b.flag;
    case 3: return a.number == b.number;
    case 4: return SameBits(&a.ratio, &b.ratio, sizeof(float));
    case 5: return SameBits(&a.precise, &b.precise, sizeof(double));
    case 6: return a.shade == b.shade;
    case 7: return a.compacts == b.compacts;
    case 8: return a.texts == b.texts;
    case 9: return a.numbers == b.numbers;
    case 10: return a.flags == b.flags;
    // Empty arrays are equal without looking at their data pointers, which memcmp must not be
    // given if null.
    case 11: return a.bytes.size == b.bytes.size && (a.bytes.size == 0 || SameBits(a.bytes.data, b.bytes.data, a.bytes.size));
    case 12: return a.nested == b.nested;
    default: return a.compact == b.compact;
  }
}

std::vector<Item> LoadItems(Serializer& loader) {
  std::vector<Item> items;
  while (loader.IsValid() && loader.GetBytesLeft() > 0) {
    Item item;
    Serialize(item, loader);
    // An item cut short is dropped; the caller then gives up on the whole input.
    if (loader.IsValid()) items.push_back(std::move(item));
  }
  return items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VexFuzz::AllocationWatch watch(size, 64);
  LocationMemory in(VexFuzz::ToArray(data, size));
  AutoPtr<Serializer> loader(CreateLoader(in));
  if (!loader->IsValid()) return 0;
  const int version = loader->GetVersion();
  std::vector<Item> items = LoadItems(*loader);
  if (!loader->IsValid()) return 0;

  LocationMemory out;
  {
    // The inner block ends the saver's life before out is loaded.
    AutoPtr<Serializer> saver(CreateSaver(out, version));
    for (Item& item : items) Serialize(item, *saver);
  }
  AutoPtr<Serializer> again(CreateLoader(out));
  VexFuzz::Check(again->IsValid() && again->GetVersion() == version, "a saved stream does not load its version");
  // The stream holds no item count, so the loaded list tells how many items to read back and in
  // which order.
  for (const Item& item : items) {
    Item copy;
    Serialize(copy, *again);
    VexFuzz::Check(again->IsValid(), "a saved stream does not load back");
    VexFuzz::Check(Equal(item, copy), "a value does not load back as it was saved");
  }
  return 0;
}
