#pragma once

// Internal: streams of one top-level object, as the tools write and read
// them (a diff, a patch), with the reasons a load fails.

#include <Vex/AutoPtr.h>
#include <Vex/Location.h>
#include <Vex/Serializer.h>

#include <string>

namespace Vex {

// A loader over the stream at location when it is a stream of version 0;
// null with the reason ("not a patch file (...)", for what = "patch")
// otherwise.
Serializer* OpenObjectStream(const Location& location, const char* what, std::string& error);

// Reads the object from the loader: false with the reason when the stream
// ends or breaks off inside it, or holds a null object.
template <class T>
bool ReadStreamObject(AutoPtr<T>& object, Serializer& loader, const char* what, std::string& error) {
  Serialize(object, loader);
  if (!loader.IsValid()) {
    error = std::string("corrupt ") + what + " file (it ends, breaks off or is damaged inside the " + what + ")";
    return false;
  }
  if (!object) {
    error = std::string("the stream holds no ") + what;
    return false;
  }
  return true;
}

// A location that writes through to another and records how its last write
// went: a saver writes its bytes when it is destroyed and tells no one.
class RecordedWrite : public Location {
public:
  explicit RecordedWrite(const Location& target) : target(target) {}
  uint GetSerializationID() const override { return target.GetSerializationID(); }
  void OnSerialize(Serializer&) override {}
  Location* Clone() const override { return target.Clone(); }
  bool Exists() const override { return target.Exists(); }
  Array<uchar>* Read() const override { return target.Read(); }
  std::string ToString() const override { return target.ToString(); }
  bool Write(const Array<uchar>& bytes) const override {
    written = bytes.size;
    ok = target.Write(bytes);
    return ok;
  }

  mutable uint written = 0;
  mutable bool ok = false;

private:
  const Location& target;
};

} // namespace Vex
