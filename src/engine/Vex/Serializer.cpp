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
// objects 2, 3, 4, ... in the order they appear, so those sit in a vector;
// any other id (only a corrupt stream has them) goes to a map.
class LoadedIds {
public:
  struct Record {
    void* object = nullptr;
    const std::type_info* type = nullptr;
    bool owned = false;
  };

  const Record* Find(uint id) const {
    if (id >= kFirst && id - kFirst < inOrder.size()) return &inOrder[id - kFirst];
    std::map<uint, Record>::const_iterator found = outOfOrder.find(id);
    return found == outOfOrder.end() ? nullptr : &found->second;
  }

  Record& Get(uint id) {
    if (id >= kFirst && id - kFirst < inOrder.size()) return inOrder[id - kFirst];
    if (id >= kFirst && id - kFirst == inOrder.size()) {
      std::map<uint, Record>::iterator early = outOfOrder.find(id);
      if (early == outOfOrder.end()) {
        inOrder.emplace_back();
      } else {
        inOrder.push_back(early->second);
        outOfOrder.erase(early);
      }
      return inOrder.back();
    }
    return outOfOrder[id];
  }

private:
  static const uint kFirst = 2;
  std::vector<Record> inOrder;  // id k at k - kFirst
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

  ~SerializerImpl() override {
    if (mode == kSaver) location->Write(output);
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

  void* GetPointer(uint id) override {
    const LoadedIds::Record* record = loaded.Find(id);
    return record ? record->object : nullptr;
  }

  void SetPointer(uint id, void* pointer) override { loaded.Get(id).object = pointer; }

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

  void Invalidate() override { valid = false; }

  uint GetBytesLeft() const override {
    if (mode == kSaver) return std::numeric_limits<uint>::max();
    const uint size = input.Get() ? input->size : 0;
    return readPosition < size ? size - readPosition : 0;
  }

  void SetPointerType(uint id, const std::type_info& type) override { loaded.Get(id).type = &type; }

  bool HasPointerType(uint id, const std::type_info& type) const override {
    const LoadedIds::Record* record = loaded.Find(id);
    return record && record->type && *record->type == type;
  }

  bool ClaimPointer(uint id) override {
    LoadedIds::Record& record = loaded.Get(id);
    if (record.owned) return false;
    record.owned = true;
    return true;
  }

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
  // Doubles the capacity until it is strictly greater than needed; the new
  // bytes are zero, so equal objects always give equal files.
  void Grow(uint64 needed) {
    uint64 capacity = output.size;
    while (needed >= capacity) capacity *= 2;
    if (capacity > std::numeric_limits<uint>::max())
      VEX_ASSERT_FAILURE("src/engine/Vex/Serializer", 133, "!\"Stream larger than 4 GiB\"");
    Array<uchar> grown = Array<uchar>::Uninitialised(static_cast<uint>(capacity));
    Platform::AdviseLargePages(grown.data, grown.size);
    if (writePosition) std::memcpy(grown.data, output.data, writePosition);
    std::memset(grown.data + writePosition, 0, static_cast<std::size_t>(capacity - writePosition));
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
    uint length;
    if (value < 254) {
      bytes[0] = static_cast<uchar>(value);
      length = 1;
    } else if (value <= 65535) {
      bytes[0] = 254;
      StoreLittleEndian(bytes + 1, value, 2);
      length = 3;
    } else {
      bytes[0] = 255;
      StoreLittleEndian(bytes + 1, value, 4);
      length = 5;
    }
    serializer.SerializeBytes(bytes, length);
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
