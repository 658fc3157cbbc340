#include <Vex/Serializer.h>

#include <Vex/Assert.h>
#include <Vex/ByteOrder.h>
#include <Vex/Location.h>
#include <Vex/Platform/Platform.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <typeinfo>
#include <vector>

namespace Vex {

namespace {

// Pointer bodies nest no deeper than this in a stream; deeper means corrupt.
const int kMaximumObjectDepth = 256;
// A saver's buffer is longer than its content and stays below 4 GiB.
const uint kLargestContent = 0x7FFFFFFFu;
// The longest string that a corrupt stream may still turn into blanks.
const uint kMaximumBlankString = 65535;

// Object addresses and their ids while saving: open addressing over a
// power-of-two table kept at most half full (a patch has one object per
// block, hundreds of thousands of them).
class PointerIds {
public:
  PointerIds() : slots(16), count(0) {}

  uint Find(const void* pointer) const {
    for (std::size_t k = Home(pointer);; k = (k + 1) & (slots.size() - 1)) {
      if (slots[k].pointer == pointer) return slots[k].id;
      if (!slots[k].pointer) return 0;
    }
  }

  void Insert(const void* pointer, uint id) {
    if (2 * (count + 1) > slots.size()) {
      std::vector<Slot> old(slots.size() * 2);
      old.swap(slots);
      count = 0;
      for (const Slot& slot : old)
        if (slot.pointer) Insert(slot.pointer, slot.id);
    }
    std::size_t k = Home(pointer);
    while (slots[k].pointer && slots[k].pointer != pointer) k = (k + 1) & (slots.size() - 1);
    if (!slots[k].pointer) ++count;
    slots[k] = Slot{pointer, id};
  }

private:
  struct Slot {
    const void* pointer = nullptr;
    uint id = 0;
  };
  std::size_t Home(const void* pointer) const {
    const uint64 h = (static_cast<uint64>(reinterpret_cast<std::uintptr_t>(pointer)) >> 3) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & (slots.size() - 1);
  }
  std::vector<Slot> slots;
  std::size_t count;
};

// What each id read so far stands for while loading. A saver numbers its
// objects 2, 3, 4, ... in the order they appear, so those sit in vectors
// (the object, and its type and owner in a tag of 4 bytes); any other id
// (only a corrupt stream has them) goes to a map.
class LoadedIds {
public:
  void* Object(uint id) const {
    if (InOrder(id)) return objects[id - kFirst];
    std::map<uint, Record>::const_iterator found = outOfOrder.find(id);
    return found == outOfOrder.end() ? nullptr : found->second.object;
  }

  bool HasType(uint id, const std::type_info& type) const {
    if (InOrder(id)) {
      const uint index = tags[id - kFirst] & ~kOwned;
      return index != kNoType && *types[index] == type;
    }
    std::map<uint, Record>::const_iterator found = outOfOrder.find(id);
    return found != outOfOrder.end() && found->second.type && *found->second.type == type;
  }

  void SetObject(uint id, void* object) {
    if (Place(id)) objects[id - kFirst] = object;
    else outOfOrder[id].object = object;
  }

  void SetType(uint id, const std::type_info& type) {
    if (Place(id)) tags[id - kFirst] = (tags[id - kFirst] & kOwned) | TypeIndex(type);
    else outOfOrder[id].type = &type;
  }

  // False when an owner already took the object.
  bool Claim(uint id) {
    if (Place(id)) {
      if (tags[id - kFirst] & kOwned) return false;
      tags[id - kFirst] |= kOwned;
      return true;
    }
    Record& record = outOfOrder[id];
    if (record.owned) return false;
    record.owned = true;
    return true;
  }

  // The id the next object in order takes, or 0 once an id out of order came.
  uint Next() const { return outOfOrder.empty() ? kFirst + static_cast<uint>(objects.size()) : 0; }

  // Objects of one type, each taken by an owner, under the next ids in order.
  void Append(void* const* added, uint count, const std::type_info& type) {
    objects.insert(objects.end(), added, added + count);
    tags.insert(tags.end(), count, TypeIndex(type) | kOwned);
  }

private:
  struct Record {
    void* object = nullptr;
    const std::type_info* type = nullptr;
    bool owned = false;
  };
  static constexpr uint kFirst = 2;
  static constexpr uint kOwned = 0x80000000u;
  static constexpr uint kNoType = 0x7FFFFFFFu;

  bool InOrder(uint id) const { return id >= kFirst && id - kFirst < objects.size(); }

  // Whether the id has its place in the vectors (made for the next id in
  // order, with what the map held for it).
  bool Place(uint id) {
    if (InOrder(id)) return true;
    if (id < kFirst || id - kFirst != objects.size()) return false;
    std::map<uint, Record>::iterator early = outOfOrder.find(id);
    if (early == outOfOrder.end()) {
      objects.push_back(nullptr);
      tags.push_back(kNoType);
      return true;
    }
    objects.push_back(early->second.object);
    tags.push_back((early->second.type ? TypeIndex(*early->second.type) : kNoType) |
                   (early->second.owned ? kOwned : 0));
    outOfOrder.erase(early);
    return true;
  }

  // The index of the type in the few types met so far.
  uint TypeIndex(const std::type_info& type) {
    for (std::size_t k = 0; k < types.size(); ++k)
      if (*types[k] == type) return static_cast<uint>(k);
    types.push_back(&type);
    return static_cast<uint>(types.size() - 1);
  }

  std::vector<void*> objects;  // id k at k - kFirst
  std::vector<uint> tags;      // the type's index (kNoType: none yet), kOwned once an owner took it
  std::vector<const std::type_info*> types;
  std::map<uint, Record> outOfOrder;
};

} // namespace

class SerializerImpl : public Serializer {
public:
  enum Mode { kLoader = 0, kSaver = 1 };

  SerializerImpl(Mode mode, const Location& location, int version)
      : mode(mode), location(&location), version(version), nextId(2), writePosition(0), readPosition(0), valid(true),
        depth(0) {
    if (mode == kLoader) {
      input = location.Read();
      if (!input.Get() || input->size < 4) {
        valid = false;
        this->version = 0;
        return;
      }
      uchar bytes[4] = {0, 0, 0, 0};
      SerializeBytes(bytes, 4);
      this->version = static_cast<int>(static_cast<uint>(LoadLittleEndian(bytes, 4)));
    } else {
      output.Resize(16);
      uchar bytes[4];
      StoreLittleEndian(bytes, static_cast<uint>(version), 4);
      SerializeBytes(bytes, 4);
    }
  }

  // The file is the buffer as the stream would have grown it, doubling from
  // 16 bytes until it was longer than its content, the rest zero.
  ~SerializerImpl() override {
    if (mode != kSaver) return;
    const uint capacity = output.size;
    const uint size = static_cast<uint>(FileSize(writePosition));
    std::memset(output.data + writePosition, 0, size - writePosition);
    output.size = size;
    location->Write(output);
    output.size = capacity;
  }

  bool IsLoading() const override { return mode == kLoader; }
  bool IsSaving() const override { return mode == kSaver; }
  bool IsValid() const override { return valid; }
  int GetVersion() const override { return version; }

  uint AddPointer(void* pointer) override {
    const uint id = nextId++;
    objectIds.Insert(pointer, id);
    return id;
  }

  uint GetPointerID(void* pointer) override { return objectIds.Find(pointer); }

  void* GetPointer(uint id) override { return loaded.Object(id); }

  void SetPointer(uint id, void* pointer) override { loaded.SetObject(id, pointer); }

  void SerializeBytes(void* pointer, uint count) override {
    if (mode == kLoader) {
      const uint size = input.Get() ? input->size : 0;
      if (readPosition > size || count > size - readPosition) {
        valid = false;
        return;
      }
      if (count) std::memcpy(pointer, input->data + readPosition, count);
      readPosition += count;
      return;
    }
    if (static_cast<uint64>(writePosition) + count >= output.size) Grow(static_cast<uint64>(writePosition) + count);
    if (count) std::memcpy(output.data + writePosition, pointer, count);
    writePosition += count;
  }

  uchar* ReserveBytes(uint count) override {
    if (static_cast<uint64>(writePosition) + count >= output.size) Grow(static_cast<uint64>(writePosition) + count);
    return output.data + writePosition;
  }

  void CommitBytes(uint count) override {
    if (static_cast<uint64>(writePosition) + count >= output.size)
      VEX_ASSERT_FAILURE("src/engine/Vex/Serializer", 248, "!\"Bytes committed beyond those reserved\"");
    writePosition += count;
  }

  uint AddUniquePointers(uint count) override {
    const uint first = nextId;
    nextId += count;
    return first;
  }

  const uchar* PeekBytes(uint& count) const override {
    count = GetBytesLeft();
    return count ? input->data + readPosition : nullptr;
  }

  void SkipBytes(uint count) override {
    if (count > GetBytesLeft()) {
      valid = false;
      return;
    }
    readPosition += count;
  }

  uint GetNextLoadedID() const override { return loaded.Next(); }

  void AddLoadedPointers(uint first, void* const* objects, uint count, const std::type_info& type) override {
    if (first != loaded.Next())
      VEX_ASSERT_FAILURE("src/engine/Vex/Serializer", 273, "first == GetNextLoadedID()");
    loaded.Append(objects, count, type);
  }

  void Invalidate() override { valid = false; }

  uint GetBytesLeft() const override {
    if (mode == kSaver) return writePosition < kLargestContent ? kLargestContent - writePosition : 0;
    const uint size = input.Get() ? input->size : 0;
    return readPosition < size ? size - readPosition : 0;
  }

  void SetPointerType(uint id, const std::type_info& type) override { loaded.SetType(id, type); }

  bool HasPointerType(uint id, const std::type_info& type) const override { return loaded.HasType(id, type); }

  bool ClaimPointer(uint id) override { return loaded.Claim(id); }

  bool EnterObject() override {
    if (depth >= kMaximumObjectDepth) {
      valid = false;
      return false;
    }
    ++depth;
    return true;
  }

  void LeaveObject() override {
    if (depth > 0) --depth;
  }

private:
  // The smallest 16 * 2^k above the content's length: 16, doubled until the
  // content fits with a byte to spare.
  static uint64 FileSize(uint64 content) {
    uint64 size = 16;
    while (content >= size) size *= 2;
    return size;
  }

  // Doubles the capacity until it is strictly greater than needed. The new
  // bytes are left as they are: the content overwrites them, and the slack
  // is zeroed when the file is written, so equal objects give equal files.
  void Grow(uint64 needed) {
    uint64 capacity = output.size;
    while (needed >= capacity) capacity *= 2;
    if (capacity > std::numeric_limits<uint>::max())
      VEX_ASSERT_FAILURE("src/engine/Vex/Serializer", 133, "!\"Stream larger than 4 GiB\"");
    Array<uchar> grown = Array<uchar>::Uninitialised(static_cast<uint>(capacity));
    Platform::AdviseLargePages(grown.data, grown.size);
    if (writePosition) std::memcpy(grown.data, output.data, writePosition);
    output.Swap(grown);
  }

  Mode mode;
  const Location* location;
  int version;
  // Saving: the ids given so far.
  PointerIds objectIds;
  uint nextId;
  AutoPtr<Array<uchar>> input;
  Array<uchar> output;
  uint writePosition;
  uint readPosition;
  bool valid;
  // Loading: each id's object, the static type it was created as, and
  // whether an owner took it.
  LoadedIds loaded;
  int depth;
};

Serializer::~Serializer() = default;

Serializer* CreateLoader(const Location& location) { return new SerializerImpl(SerializerImpl::kLoader, location, 0); }

Serializer* CreateSaver(const Location& location, int version) {
  return new SerializerImpl(SerializerImpl::kSaver, location, version);
}

void Serialize(uint& value, Serializer& serializer) {
  if (serializer.IsSaving()) {
    uchar bytes[5];
    serializer.SerializeBytes(bytes, static_cast<uint>(PutCompact(bytes, value) - bytes));
    return;
  }
  uchar first = 0;
  if (serializer.GetBytesLeft() < 1) {
    serializer.Invalidate();
    return;
  }
  serializer.SerializeBytes(&first, 1);
  if (first < 254) {
    value = first;
    return;
  }
  const uint length = first == 254 ? 2 : 4;
  uchar bytes[4] = {0, 0, 0, 0};
  if (serializer.GetBytesLeft() < length) {
    serializer.Invalidate();
    return;
  }
  serializer.SerializeBytes(bytes, length);
  value = static_cast<uint>(LoadLittleEndian(bytes, static_cast<int>(length)));
}

void SerializeCount(std::size_t& count, Serializer& serializer) {
  if (serializer.IsSaving()) {
    if (count > std::numeric_limits<uint>::max())
      VEX_ASSERT_FAILURE("src/engine/Vex/Serializer", 219, "!\">32-bit size_t?? What??\"");
    uint value = static_cast<uint>(count);
    Serialize(value, serializer);
    return;
  }
  uint value = 0;
  Serialize(value, serializer);
  count = value;
}

bool CheckCount(Serializer& serializer, uint count, uint minimumBytes) {
  if (!serializer.IsLoading()) return true;
  if (static_cast<uint64>(count) * minimumBytes <= serializer.GetBytesLeft()) return true;
  serializer.Invalidate();
  return false;
}

void Serialize(std::string& value, Serializer& serializer) {
  std::size_t length = value.size();
  SerializeCount(length, serializer);
  if (serializer.IsSaving()) {
    if (length) serializer.SerializeBytes(&value[0], static_cast<uint>(length));
    return;
  }
  // Past the end the string comes back as blanks and the loader invalid. A
  // corrupt length beyond the 3-byte compact form allocates nothing and gives
  // "", and so does every string past the end once the loader is invalid:
  // the reads that fail do not advance, so a corrupt sequence of strings
  // could otherwise turn each of its few remaining bytes into a blank string.
  const uint count = static_cast<uint>(length);
  if (count > serializer.GetBytesLeft()) {
    const bool firstFailure = serializer.IsValid();
    serializer.Invalidate();
    if (count > kMaximumBlankString || !firstFailure) {
      value.clear();
      return;
    }
  }
  value.assign(count, ' ');
  if (count) serializer.SerializeBytes(&value[0], count);
}

void Serialize(bool& value, Serializer& serializer) {
  if (serializer.IsSaving()) {
    uchar byte = value ? 1 : 0;
    serializer.SerializeBytes(&byte, 1);
    return;
  }
  if (serializer.GetBytesLeft() < 1) {
    serializer.Invalidate();
    return;
  }
  uchar byte = 0;
  serializer.SerializeBytes(&byte, 1);
  value = byte != 0;
}

} // namespace Vex
