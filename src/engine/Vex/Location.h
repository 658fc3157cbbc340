#pragma once

// A place that holds one block of bytes, read and written whole: a file, a
// block of memory, or a named resource (the resource archive first, then a
// loose file below the resource path).
//
// Locations are stored through pointers. Class ids (part of the file format,
// never renumbered):
//   0 LocationFile      its path (string)
//   1 LocationMemory    its bytes (compact count and the bytes)
//   2 LocationResource  its name (string)

#include <Vex/Array.h>
#include <Vex/ClassRegistry.h>
#include <Vex/Serializer.h>
#include <Vex/Types.h>

#include <string>

namespace Vex {

class Archive;

class Location : public RegisteredBase<Location> {
public:
  virtual ~Location();
  virtual uint GetSerializationID() const = 0;
  virtual void OnSerialize(Serializer& serializer) = 0;
  // A new copy on the heap, owned by the caller.
  virtual Location* Clone() const = 0;
  // Whether the bytes can be read.
  virtual bool Exists() const = 0;
  // A new array with all the bytes, owned by the caller; null on failure.
  virtual Array<uchar>* Read() const = 0;
  // A short description for log lines.
  virtual std::string ToString() const = 0;
  // Replaces all the bytes; true on success.
  virtual bool Write(const Array<uchar>& bytes) const = 0;

  // The bytes as text with every carriage return removed; "" when they
  // cannot be read.
  std::string ReadAscii() const;
};

// A file, relative to the working directory or absolute. Anything but a
// regular file (a folder, a device) counts as a file that cannot be opened.
// Writing replaces the file atomically: a failed write leaves the old bytes.
class LocationFile : public Location {
public:
  std::string path;

  LocationFile();
  explicit LocationFile(const std::string& path);

  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Serializer& serializer) override;
  Location* Clone() const override;
  bool Exists() const override;
  Array<uchar>* Read() const override;
  std::string ToString() const override;
  bool Write(const Array<uchar>& bytes) const override;
};

// A block of memory that the location owns; copies hold their own bytes.
class LocationMemory : public Location {
public:
  mutable Array<uchar> data;

  LocationMemory();
  explicit LocationMemory(const Array<uchar>& data);

  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Serializer& serializer) override;
  Location* Clone() const override;
  bool Exists() const override;
  Array<uchar>* Read() const override;
  std::string ToString() const override;
  bool Write(const Array<uchar>& bytes) const override;
};

// A resource by name, relative to the resource path: the entry of the
// resource archive if it has one (names compare in lower case), else the
// loose file "./" + name. The first use opens "./resources.bin"; an archive
// without entries ends the process.
class LocationResource : public Location {
public:
  std::string name;

  LocationResource();
  explicit LocationResource(const std::string& name);

  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Serializer& serializer) override;
  Location* Clone() const override;
  bool Exists() const override;
  Array<uchar>* Read() const override;
  std::string ToString() const override;
  bool Write(const Array<uchar>& bytes) const override;
};

// The process-wide resource archive, opened on first use and written back
// (if changed) when the process ends.
Archive& GetResourceArchive();

} // namespace Vex
