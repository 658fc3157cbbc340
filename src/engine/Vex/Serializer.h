#pragma once

// The symmetric serializer. One free function Serialize(T&, Serializer&) per
// type moves a value in the direction the serializer stands for, so a type's
// byte layout is written once.
//
// Stream layout: a 4-byte little-endian signed version, then the values in the
// order the top-level Serialize calls pass them, with nothing between them.
//  - unsigned int: compact form; < 254 one byte, <= 65535 FE + 2 bytes,
//    else FF + 4 bytes (little-endian). Loading accepts any of the forms.
//  - std::string: compact length, then the bytes (no terminator).
//  - bool, int, float, single bytes, enumerations: their little-endian bytes
//    (a bool is one byte, 0 or 1).
//  - std::vector<T>, Array<T>: compact count, then each element.
//  - T*, AutoPtr<T>: the pointer form. Id 1 is null; a new object gets the
//    next id (2, 3, ...) followed by its body (for a polymorphic base the body
//    begins with the class id); an object met again is its bare id.
//
// A corrupt stream never ends in a crash: reads past the end, counts larger
// than the bytes left, unknown class ids, back references of the wrong type
// (an object is shared only through pointers of one static type), objects
// claimed by two owners and objects nested more than 256 deep make the
// loader invalid. Loaded objects always land in the pointers being read, so
// their owners release them even when the load fails.
//
// Ownership: T* loads shared (an object met twice gives two pointers to one
// object); a pointer that owns its object passes through SerializeOwned (or
// is an AutoPtr), so that a stream cannot hand one object to two owners.

#include <Vex/Array.h>
#include <Vex/AutoPtr.h>
#include <Vex/ClassRegistry.h>
#include <Vex/Types.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Vex {

class Location;

class Serializer {
public:
  virtual ~Serializer();
  virtual bool IsLoading() const = 0;
  virtual bool IsSaving() const = 0;
  virtual bool IsValid() const = 0;
  virtual int GetVersion() const = 0;
  // Saving: gives the object the next id and records it both ways.
  virtual uint AddPointer(void* pointer) = 0;
  // Saving: the id already given to the object, or 0.
  virtual uint GetPointerID(void* pointer) = 0;
  // Loading: the object already read under this id, or null.
  virtual void* GetPointer(uint id) = 0;
  // Loading: records the object read under this id.
  virtual void SetPointer(uint id, void* pointer) = 0;
  // Loading copies the next bytes of the input to the pointer (or, past the
  // end, copies nothing and makes the loader invalid); saving appends them.
  virtual void SerializeBytes(void* pointer, uint count) = 0;

  // Marks the stream as corrupt.
  virtual void Invalidate() = 0;
  // Loading: the bytes not yet read. Saving: the bytes the stream can still
  // take (its buffer, 16 * 2^k bytes, stays below 4 GiB, so its content
  // below 2 GiB).
  virtual uint GetBytesLeft() const = 0;
  // Loading: the static type an id's object was created as, and whether an
  // owner (AutoPtr) took it; a back reference must agree with both.
  virtual void SetPointerType(uint id, const std::type_info& type) = 0;
  virtual bool HasPointerType(uint id, const std::type_info& type) const = 0;
  virtual bool ClaimPointer(uint id) = 0;  // false if an owner already has it
  // Loading: object bodies nest through pointers; past a fixed depth the
  // stream is taken as corrupt (false) instead of exhausting the stack.
  virtual bool EnterObject() = 0;
  virtual void LeaveObject() = 0;

  // For a caller that moves many small items at once (a diff's blocks),
  // without a call per item; the stream is the same as item by item.
  // Saving: room for at least count bytes at the end of the stream, valid
  // until the next call that writes; CommitBytes(n) then appends the first n.
  virtual uchar* ReserveBytes(uint count) = 0;
  virtual void CommitBytes(uint count) = 0;
  // Saving: count consecutive new ids for objects that the caller writes in
  // full and that the stream never meets again (each has one owner, which is
  // being written), so that none is recorded; the first id.
  virtual uint AddUniquePointers(uint count) = 0;
  // Loading: the bytes not yet read (their number in count); SkipBytes(n)
  // takes the first n of them as read.
  virtual const uchar* PeekBytes(uint& count) const = 0;
  virtual void SkipBytes(uint count) = 0;
  // Loading: the id that the next new object of a stream numbered in order
  // takes (2, 3, ...), or 0 when the stream has left that order.
  virtual uint GetNextLoadedID() const = 0;
  // Loading: records objects[k] as read under the id first + k, created as
  // type and taken by an owner, as SetPointer, SetPointerType and
  // ClaimPointer would one by one; first is GetNextLoadedID().
  virtual void AddLoadedPointers(uint first, void* const* objects, uint count, const std::type_info& type) = 0;
};

// The compact form of value at out (at most 5 bytes); past it.
inline uchar* PutCompact(uchar* out, uint value) {
  if (value < 254) {
    *out = static_cast<uchar>(value);
    return out + 1;
  }
  if (value <= 65535) {
    out[0] = 254;
    out[1] = static_cast<uchar>(value);
    out[2] = static_cast<uchar>(value >> 8);
    return out + 3;
  }
  out[0] = 255;
  out[1] = static_cast<uchar>(value);
  out[2] = static_cast<uchar>(value >> 8);
  out[3] = static_cast<uchar>(value >> 16);
  out[4] = static_cast<uchar>(value >> 24);
  return out + 5;
}

// Reads a value in any compact form from [at, end) into value; past it, or
// null when the bytes end inside it.
inline const uchar* GetCompact(const uchar* at, const uchar* end, uint& value) {
  if (at == end) return nullptr;
  const uchar first = *at++;
  if (first < 254) {
    value = first;
    return at;
  }
  if (first == 254) {
    if (end - at < 2) return nullptr;
    value = static_cast<uint>(at[0]) | static_cast<uint>(at[1]) << 8;
    return at + 2;
  }
  if (end - at < 4) return nullptr;
  value = static_cast<uint>(at[0]) | static_cast<uint>(at[1]) << 8 | static_cast<uint>(at[2]) << 16 |
          static_cast<uint>(at[3]) << 24;
  return at + 4;
}

// A loader that has read the whole location and its 4-byte version; invalid
// at once when the location cannot be read or holds fewer than 4 bytes.
Serializer* CreateLoader(const Location& location);
// A saver whose buffer holds the version. The bytes (the whole zero-filled
// buffer, 16 * 2^k bytes) reach the location when the saver is destroyed.
Serializer* CreateSaver(const Location& location, int version);

void Serialize(uint& value, Serializer& serializer);
void Serialize(std::string& value, Serializer& serializer);
void Serialize(bool& value, Serializer& serializer);

// A count of elements in the compact form; a count that does not fit 32 bits
// ends the process.
void SerializeCount(std::size_t& count, Serializer& serializer);

// Loading: true when count elements of at least minimumBytes each can still
// be in the input; otherwise the loader becomes invalid.
bool CheckCount(Serializer& serializer, uint count, uint minimumBytes);

// Plain values: their raw little-endian bytes.
template <class T>
typename std::enable_if<(std::is_arithmetic<T>::value && !std::is_same<T, bool>::value &&
                         !std::is_same<T, uint>::value)>::type
Serialize(T& value, Serializer& serializer) {
  serializer.SerializeBytes(&value, sizeof(T));
}

template <class T>
typename std::enable_if<std::is_enum<T>::value>::type Serialize(T& value, Serializer& serializer) {
  typedef typename std::underlying_type<T>::type Underlying;
  Underlying raw = static_cast<Underlying>(value);
  serializer.SerializeBytes(&raw, sizeof(raw));
  if (serializer.IsLoading()) value = static_cast<T>(raw);
}

// Polymorphic bases (ClassRegistry.h): the class id when saving, then the body.
template <class T>
typename std::enable_if<std::is_base_of<RegisteredBase<T>, T>::value>::type Serialize(T& object,
                                                                                        Serializer& serializer) {
  if (serializer.IsSaving()) {
    uint id = object.GetSerializationID();
    Serialize(id, serializer);
  }
  object.OnSerialize(serializer);
}

// Reads the class id and makes an object of that class; null (and an invalid
// loader) when no class of the base has the id.
template <class T>
typename std::enable_if<std::is_base_of<RegisteredBase<T>, T>::value, T*>::type CreateNew(T*,
                                                                                        Serializer& serializer) {
  uint id = 0;
  Serialize(id, serializer);
  if (!serializer.IsValid()) return nullptr;
  T* object = T::CreateClass(id);
  if (!object) serializer.Invalidate();
  return object;
}

namespace SerializerDetail {

template <class T>
struct IsBulk : std::integral_constant<bool, std::is_arithmetic<T>::value && !std::is_same<T, bool>::value &&
                                                !std::is_same<T, uint>::value> {};

template <class T>
uint MinimumBytes() {
  return IsBulk<T>::value ? static_cast<uint>(sizeof(T)) : 1u;
}

// The pointer form; owned loads claim the object for one owner.
template <class T>
void SerializePointer(T*& pointer, Serializer& serializer, bool owned) {
  if (serializer.IsSaving()) {
    void* address = const_cast<void*>(static_cast<const void*>(pointer));
    uint id = 1;
    if (pointer == nullptr) {
      Serialize(id, serializer);
      return;
    }
    id = serializer.GetPointerID(address);
    if (id != 0) {
      Serialize(id, serializer);
      return;
    }
    id = serializer.AddPointer(address);
    Serialize(id, serializer);
    Serialize(*pointer, serializer);
    return;
  }

  pointer = nullptr;
  uint id = 0;
  Serialize(id, serializer);
  if (!serializer.IsValid() || id == 1) return;
  if (id == 0) {
    serializer.Invalidate();
    return;
  }
  if (void* known = serializer.GetPointer(id)) {
    if (!serializer.HasPointerType(id, typeid(T)) || (owned && !serializer.ClaimPointer(id))) {
      serializer.Invalidate();
      return;
    }
    pointer = static_cast<T*>(known);
    return;
  }
  if (!serializer.EnterObject()) return;
  T* object = CreateNew(static_cast<T*>(nullptr), serializer);
  if (object) {
    serializer.SetPointer(id, object);
    serializer.SetPointerType(id, typeid(T));
    if (owned) serializer.ClaimPointer(id);
    pointer = object;
    Serialize(*object, serializer);
  }
  serializer.LeaveObject();
}

} // namespace SerializerDetail

// The pointer form. Objects reached twice are stored once and load shared.
template <class T>
void Serialize(T*& pointer, Serializer& serializer) {
  SerializerDetail::SerializePointer(pointer, serializer, false);
}

// The pointer form for a pointer that owns its object: a stream that hands
// one object to two owners is corrupt. AutoPtr<T> passes this way.
template <class T>
void SerializeOwned(T*& pointer, Serializer& serializer) {
  SerializerDetail::SerializePointer(pointer, serializer, true);
}

template <class T>
void Serialize(AutoPtr<T>& pointer, Serializer& serializer) {
  if (serializer.IsSaving()) {
    SerializeOwned(pointer.Raw(), serializer);
    return;
  }
  T* loaded = nullptr;
  SerializeOwned(loaded, serializer);
  pointer = loaded;
}

template <class T>
void Serialize(std::vector<T>& values, Serializer& serializer) {
  std::size_t count = values.size();
  SerializeCount(count, serializer);
  if (serializer.IsLoading()) {
    values.clear();
    const uint loaded = static_cast<uint>(count);
    if (!CheckCount(serializer, loaded, SerializerDetail::MinimumBytes<T>())) return;
    values.resize(loaded);
  }
  if constexpr (std::is_same<T, bool>::value) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      bool value = values[i];
      Serialize(value, serializer);
      values[i] = value;
    }
  } else if constexpr (SerializerDetail::IsBulk<T>::value) {
    if (!values.empty()) serializer.SerializeBytes(values.data(), static_cast<uint>(values.size() * sizeof(T)));
  } else {
    for (T& value : values) Serialize(value, serializer);
  }
}

// A sequence of pointers that own their objects (a container that deletes
// its elements): each element passes in the owned pointer form.
template <class T>
void SerializeOwned(std::vector<T*>& pointers, Serializer& serializer) {
  std::size_t count = pointers.size();
  SerializeCount(count, serializer);
  if (serializer.IsLoading()) {
    pointers.clear();
    if (!CheckCount(serializer, static_cast<uint>(count), 1)) return;
    pointers.resize(count, nullptr);
  }
  for (T*& pointer : pointers) SerializeOwned(pointer, serializer);
}

template <class T>
void Serialize(Array<T>& values, Serializer& serializer) {
  std::size_t count = values.size;
  SerializeCount(count, serializer);
  if (serializer.IsLoading()) {
    const uint loaded = static_cast<uint>(count);
    if (!CheckCount(serializer, loaded, SerializerDetail::MinimumBytes<T>())) {
      values.Resize(0);
      return;
    }
    if (values.size != loaded) values.Resize(loaded);
  }
  if constexpr (SerializerDetail::IsBulk<T>::value) {
    if (values.size) serializer.SerializeBytes(values.data, static_cast<uint>(values.size * sizeof(T)));
  } else {
    for (T& value : values) Serialize(value, serializer);
  }
}

// Loads one top-level object: false (the object untouched) when the location
// cannot be read or its version is below the minimum, otherwise whether the
// whole object was read.
template <class T>
bool LoadObject(T& object, const Location& location, int minimumVersion) {
  AutoPtr<Serializer> loader(CreateLoader(location));
  if (!loader->IsValid() || loader->GetVersion() < minimumVersion) return false;
  Serialize(object, *loader);
  return loader->IsValid();
}

// Stores one top-level object; the location is written before this returns.
template <class T>
void SaveObject(T& object, const Location& location, int version) {
  AutoPtr<Serializer> saver(CreateSaver(location, version));
  Serialize(object, *saver);
}

} // namespace Vex
