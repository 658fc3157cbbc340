#pragma once

// What the patch tests share: a folder of files that is the working
// directory, a release of four files, locations that fail on purpose, and a
// watch on the program log.

#include <Vex/Location.h>
#include <Vex/Patch.h>
#include <Vex/PatchDigests.h>
#include <Vex/PatchImpl.h>
#include <Vex/ProgramLog.h>
#include <Vex/Serializer.h>

#include "support/Bytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace VexTest {

using namespace Vex;

inline std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The log lines written since the object was made.
class LogWatch {
public:
  LogWatch() : start(ProgramLog::GetEntries()) {}
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (uint i = start; i < ProgramLog::GetEntries(); ++i) lines.push_back(ProgramLog::GetEntry(static_cast<int>(i)));
    return lines;
  }

private:
  uint start;
};

// A file location whose writes succeed only while its shared budget lasts,
// standing in for a file that becomes unwritable (which no file is for root).
class LimitedWriteLocation : public Location {
public:
  LimitedWriteLocation(const std::string& path, std::shared_ptr<int> writesLeft)
      : file(path), writesLeft(std::move(writesLeft)) {}
  uint GetSerializationID() const override { return file.GetSerializationID(); }
  void OnSerialize(Serializer& serializer) override { file.OnSerialize(serializer); }
  Location* Clone() const override { return new LimitedWriteLocation(*this); }
  bool Exists() const override { return file.Exists(); }
  Array<uchar>* Read() const override { return file.Read(); }
  std::string ToString() const override { return file.ToString(); }
  bool Write(const Array<uchar>& bytes) const override {
    if (*writesLeft <= 0) return false;
    --*writesLeft;
    return file.Write(bytes);
  }

private:
  LocationFile file;
  std::shared_ptr<int> writesLeft;
};

// A file location whose reads fail while its shared count of failures lasts
// (an I/O error, a file held open elsewhere for a moment), or run out of
// memory, and which counts its writes. A failing read first runs onFailure
// (someone else at work in the folder meanwhile).
class FlakyLocation : public Location {
public:
  enum Failure { kNoBytes, kOutOfMemory };
  FlakyLocation(const std::string& path, std::shared_ptr<int> failuresLeft, Failure failure,
                std::shared_ptr<int> writes, std::function<void()> onFailure = {})
      : file(path), failuresLeft(std::move(failuresLeft)), failure(failure), writes(std::move(writes)),
        onFailure(std::move(onFailure)) {}
  uint GetSerializationID() const override { return file.GetSerializationID(); }
  void OnSerialize(Serializer& serializer) override { file.OnSerialize(serializer); }
  Location* Clone() const override { return new FlakyLocation(*this); }
  bool Exists() const override { return file.Exists(); }
  Array<uchar>* Read() const override {
    if (*failuresLeft > 0) {
      --*failuresLeft;
      if (onFailure) onFailure();
      if (failure == kOutOfMemory) throw std::bad_alloc();
      return nullptr;
    }
    return file.Read();
  }
  std::string ToString() const override { return file.ToString(); }
  bool Write(const Array<uchar>& bytes) const override {
    ++*writes;
    return file.Write(bytes);
  }

private:
  LocationFile file;
  std::shared_ptr<int> failuresLeft;
  Failure failure;
  std::shared_ptr<int> writes;
  std::function<void()> onFailure;
};

// A folder of files and a patch that turns each from its old into its new
// bytes. The patch names them relative to the folder, which is the working
// directory (a patch's files stay inside it).
class PatchFixture : public ::testing::Test {
protected:
  std::string Path(const std::string& name) const { return name; }
  std::string Contents(const std::string& name) const { return ReadFile(dir / name); }

  // Writes the old bytes (unless empty: the file is missing) and adds the entry.
  void AddFile(Patch& patch, const std::string& name, const std::string& oldBytes, const std::string& newBytes) {
    if (!oldBytes.empty()) WriteFile(Path(name), oldBytes);
    patch.Add(LocationFile(Path(name)), LocationMemory(ToBytes(newBytes)));
  }

  TempDir dir;
  WorkingDirectory inside{dir.Path()};
};

// A patch as a stream written without digests holds it: applied without
// checks, exactly as it always was.
inline void DropDigests(Patch& patch) { static_cast<PatchImpl&>(patch).digests = PatchDigests(); }

// Four files, as a release changes them: one rewritten in place, one grown,
// one shrunk, one with a run inserted.
struct Release {
  std::vector<std::string> names = {"a.exe", "b.exe", "c.dll", "d.bin"};
  std::vector<std::string> oldBytes, newBytes;
  Release() {
    for (unsigned i = 0; i < 4; ++i) oldBytes.push_back(RandomBytes(3000 + 500 * i, 10 + i));
    newBytes = oldBytes;
    newBytes[0].replace(1000, 200, RandomBytes(200, 20));
    newBytes[1] += RandomBytes(700, 21);
    newBytes[2].erase(500, 900);
    newBytes[3].insert(2000, RandomBytes(300, 23));
  }
};

} // namespace VexTest
