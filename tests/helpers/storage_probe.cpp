// Runs one storage action chosen by the first argument, so that tests can
// watch how it ends a process: assertion reports, critical messages, exit codes.

#include <Vex/Vex.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

class Probe : public Vex::RegisteredBase<Probe> {
public:
  virtual ~Probe() = default;
  virtual Vex::uint GetSerializationID() const = 0;
  virtual void OnSerialize(Vex::Serializer&) = 0;
};

class ProbeA : public Probe {
public:
  Vex::uint GetSerializationID() const override { return 0; }
  void OnSerialize(Vex::Serializer&) override {}
};

int Run(const std::string& action, int argc, char** argv) {
  using namespace Vex;
  if (action == "count-too-large") {
    LocationMemory out;
    AutoPtr<Serializer> saver(CreateSaver(out, 0));
    std::size_t count = static_cast<std::size_t>(0xFFFFFFFFu) + 1;
    SerializeCount(count, *saver);
    return 0;
  }
  if (action == "register-twice") {
    Probe::RegisterClass(&ClassRegistry<Probe>::Make<ProbeA>, 0);
    Probe::RegisterClass(&ClassRegistry<Probe>::Make<ProbeA>, 0);
    return 0;
  }
  if (action == "archive-open" && argc > 2) {
    // archive-open PATH: opens the archive and prints its entry count
    AutoPtr<Archive> archive(Archive::Open(argv[2]));
    std::printf("entries %d\n", archive->GetFileCount());
    return 0;
  }
  if (action == "archive-name" && argc > 3) {
    // archive-name PATH INDEX: the name of one entry
    AutoPtr<Archive> archive(Archive::Open(argv[2]));
    std::printf("%s\n", archive->GetFileName(std::atoi(argv[3])).c_str());
    return 0;
  }
  if (action == "archive-size" && argc > 3) {
    // archive-size PATH INDEX: the size of one entry
    AutoPtr<Archive> archive(Archive::Open(argv[2]));
    std::printf("%u\n", archive->GetFileSize(std::atoi(argv[3])));
    return 0;
  }
  if (action == "archive-write" && argc > 4) {
    // archive-write PATH NAME TEXT: writes one entry and lets destruction write back
    AutoPtr<Archive> archive(Archive::Open(argv[2]));
    const std::string text = argv[4];
    archive->Write(argv[3], Array<uchar>(reinterpret_cast<const uchar*>(text.data()), static_cast<uint>(text.size())));
    return 0;
  }
  if (action == "resource" && argc > 2) {
    // resource NAME: reads a resource and prints it
    LocationResource resource(argv[2]);
    std::printf("exists %d\n", resource.Exists() ? 1 : 0);
    std::printf("text <%s>\n", resource.ReadAscii().c_str());
    return 0;
  }
  if (action == "resource-write" && argc > 3) {
    // resource-write NAME TEXT
    const std::string text = argv[3];
    LocationResource resource(argv[2]);
    const bool ok = resource.Write(Array<uchar>(reinterpret_cast<const uchar*>(text.data()), static_cast<uint>(text.size())));
    std::printf("written %d\n", ok ? 1 : 0);
    return 0;
  }
  std::fprintf(stderr, "storage_probe: unknown action '%s'\n", action.c_str());
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: storage_probe ACTION [ARG...]\n");
    return 2;
  }
  return Run(argv[1], argc, argv);
}
