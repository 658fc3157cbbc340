/*
 * Implements the three kinds of location behind one interface, so that callers read and write
 * whole blocks without knowing where the bytes lie. File access goes through the Platform helpers
 * and logs a warning when it fails. A resource looks in the shared archive first and otherwise
 * builds a temporary LocationFile below the resource path, so loose resources follow the same
 * rules and log lines as plain files. Arrays returned by Read belong to the caller.
 */
#include <Vex/Location.h>

#include <Vex/Archive.h>
#include <Vex/AutoPtr.h>
#include <Vex/OS.h>
#include <Vex/Platform/Platform.h>
#include <Vex/ProgramLog.h>

#include <cstdio>
#include <limits>

namespace Vex {

// The class ids of the locations: stored in files, never renumbered.
VEX_REGISTER_CLASS(Location, LocationFile, 0);
VEX_REGISTER_CLASS(Location, LocationMemory, 1);
VEX_REGISTER_CLASS(Location, LocationResource, 2);

namespace {

// Fixed when the program starts.
const std::string gResourceArchivePath = GetResourcePath() + "resources.bin";

Archive* OpenResourceArchive() {
  Archive* archive = Archive::Open(gResourceArchivePath);
  // An archive without entries counts as a failed load, since the caller keeps the result for the
  // rest of the run.
  if (archive->GetFileCount() == 0) {
    delete archive;
    ProgramLog::Critical("Failed to load resource archive " + gResourceArchivePath);
  }
  return archive;
}

// The whole file, or null when it cannot be read to its end.
Array<uchar>* ReadWholeFile(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return nullptr;
  const long end = std::ftell(file);
  // ftell reports failure as -1, and a size above uint's range is refused here because the cast
  // below would cut it short.
  if (end < 0 || static_cast<unsigned long>(end) > std::numeric_limits<uint>::max()) return nullptr;
  if (std::fseek(file, 0, SEEK_SET) != 0) return nullptr;
  // The AutoPtr frees the array if the read falls short; Release hands it over on success.
  AutoPtr<Array<uchar>> bytes(new Array<uchar>(Array<uchar>::Uninitialised(static_cast<uint>(end))));
  Platform::AdviseLargePages(bytes->data, bytes->size);
  // The size test makes an empty file a success with an empty array, not a null result.
  if (bytes->size && std::fread(bytes->data, 1, bytes->size, file) != bytes->size) return nullptr;
  return bytes.Release();
}

} // namespace

Archive& GetResourceArchive() {
  // A function-local static is initialised once, by the first caller, even when several threads
  // arrive together.
  static AutoPtr<Archive> archive(OpenResourceArchive());
  return *archive;
}

Location::~Location() = default;

std::string Location::ReadAscii() const {
  AutoPtr<Array<uchar>> bytes(Read());
  if (!bytes.Get()) return std::string();
  std::string text;
  text.reserve(bytes->size);
  // Drops byte 13 wherever it stands, not just before a line feed: "a\r\nb" becomes "a\nb". Zero
  // bytes stay in the text.
  for (uchar byte : *bytes)
    if (byte != 13) text += static_cast<char>(byte);
  return text;
}

// --- LocationFile

LocationFile::LocationFile() = default;
LocationFile::LocationFile(const std::string& path) : path(path) {}

void LocationFile::OnSerialize(Serializer& serializer) { Serialize(path, serializer); }

Location* LocationFile::Clone() const { return new LocationFile(path); }

bool LocationFile::Exists() const { return Platform::IsReadableFile(path); }

Array<uchar>* LocationFile::Read() const {
  // On some systems fopen succeeds on a folder, so the check comes first and a folder takes the
  // same path as a missing file.
  std::FILE* file = Platform::IsReadableFile(path) ? std::fopen(path.c_str(), "rb") : nullptr;
  if (!file) {
    ProgramLog::Warning("Failed to open file <" + path + "> for reading");
    return nullptr;
  }
  Array<uchar>* bytes = ReadWholeFile(file);
  // Closed before the result is looked at, so a failed read does not leak the handle.
  std::fclose(file);
  if (!bytes) ProgramLog::Warning("Failed to read file <" + path + ">");
  return bytes;
}

std::string LocationFile::ToString() const { return "[File: " + path + "]"; }

bool LocationFile::Write(const Array<uchar>& bytes) const {
  switch (Platform::ReplaceFileContents(path, bytes.data, bytes.size)) {
  case Platform::ReplaceResult::Ok:
    return true;
  case Platform::ReplaceResult::CannotOpen:
    ProgramLog::Warning("Failed to open file <" + path + "> for writing");
    return false;
  case Platform::ReplaceResult::WriteFailed:
    break;
  }
  ProgramLog::Warning("Failed to write file <" + path + ">");
  return false;
}

// --- LocationMemory

LocationMemory::LocationMemory() = default;
LocationMemory::LocationMemory(const Array<uchar>& data) : data(data) {}

void LocationMemory::OnSerialize(Serializer& serializer) { Serialize(data, serializer); }

Location* LocationMemory::Clone() const { return new LocationMemory(data); }

bool LocationMemory::Exists() const { return true; }

Array<uchar>* LocationMemory::Read() const { return new Array<uchar>(data); }

std::string LocationMemory::ToString() const { return "[Memory]"; }

bool LocationMemory::Write(const Array<uchar>& bytes) const {
  // Write is const for every location, as a file's bytes lie outside the object; here they are a
  // member, which is why data is mutable.
  data = bytes;
  return true;
}

// --- LocationResource

LocationResource::LocationResource() = default;
LocationResource::LocationResource(const std::string& name) : name(name) {}

void LocationResource::OnSerialize(Serializer& serializer) { Serialize(name, serializer); }

Location* LocationResource::Clone() const { return new LocationResource(name); }

bool LocationResource::Exists() const {
  // Exists, Read and Write share this order, so they agree on which copy a name means; an archive
  // entry hides a loose file of the same name.
  if (GetResourceArchive().HasFile(name)) return true;
  return LocationFile(GetResourcePath() + name).Exists();
}

Array<uchar>* LocationResource::Read() const {
  Archive& archive = GetResourceArchive();
  if (archive.HasFile(name)) return archive.Read(name);
  return LocationFile(GetResourcePath() + name).Read();
}

std::string LocationResource::ToString() const { return "[Resource: " + name + "]"; }

bool LocationResource::Write(const Array<uchar>& bytes) const {
  Archive& archive = GetResourceArchive();
  // Only an existing entry is rewritten in the archive; any other name goes to a loose file.
  if (archive.HasFile(name)) return archive.Write(name, bytes);
  return LocationFile(GetResourcePath() + name).Write(bytes);
}

} // namespace Vex
