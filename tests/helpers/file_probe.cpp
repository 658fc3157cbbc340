// File actions under conditions a test cannot set up in its own process.
//   write-limited PATH LIMIT SIZE: with files capped at LIMIT bytes, writes
//   SIZE bytes to PATH through LocationFile and prints "written 0|1".
//   hold-lock FOLDER MARKER: takes the folder's lock (ConfinedFolder), then
//   writes the file MARKER and holds the lock until it is killed.
//   read-unprivileged PATH: as an account without rights over PATH (nobody,
//   when started as root), prints "exists 0|1" and the text read from it.
//   write-crowded FOLDER NAME COUNT: makes the first COUNT temporary names
//   that this process would replace FOLDER/NAME through, then writes the file
//   through LocationFile and prints "written 0|1".

#include <Vex/AutoPtr.h>
#include <Vex/ConfinedFolder.h>
#include <Vex/Location.h>
#include <Vex/ProgramLog.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

int main(int argc, char** argv) {
  Vex::ProgramLog::KeepToConsole();
  const std::string action = argc > 1 ? argv[1] : "";
  if (action == "write-limited" && argc > 4) {
#ifdef _WIN32
    std::fprintf(stderr, "file_probe: write-limited needs POSIX resource limits\n");
    return 2;
#else
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(std::atol(argv[3]));
    std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    Vex::Array<Vex::uchar> bytes(static_cast<Vex::uint>(std::atol(argv[4])));
    const bool written = Vex::LocationFile(argv[2]).Write(bytes);
    std::printf("written %d\n", written ? 1 : 0);
    return 0;
#endif
  }
  if (action == "read-unprivileged" && argc > 2) {
#ifdef _WIN32
    std::fprintf(stderr, "file_probe: read-unprivileged needs POSIX accounts\n");
    return 2;
#else
    const uid_t nobody = 65534;
    if (::getuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) return 2;
    const Vex::LocationFile location(argv[2]);
    std::printf("exists %d\n", location.Exists() ? 1 : 0);
    std::fflush(stdout);
    std::printf("text <%s>\n", location.ReadAscii().c_str());
    return 0;
#endif
  }
  if (action == "write-crowded" && argc > 4) {
#ifdef _WIN32
    std::fprintf(stderr, "file_probe: write-crowded knows the POSIX temporary names only\n");
    return 2;
#else
    // The names of Platform::TemporaryNameFor: ".<name>.vex-<process>-<n>".
    const std::string folder = argv[2], name = argv[3];
    for (int n = 0; n < std::atoi(argv[4]); ++n) {
      const std::string temporary = folder + "/." + name + ".vex-" + std::to_string(::getpid()) + "-" + std::to_string(n);
      std::FILE* file = std::fopen(temporary.c_str(), "wb");
      if (!file) return 2;
      std::fclose(file);
    }
    const bool written = Vex::LocationFile(folder + "/" + name).Write(Vex::Array<Vex::uchar>(3));
    std::printf("written %d\n", written ? 1 : 0);
    return 0;
#endif
  }
  if (action == "hold-lock" && argc > 3) {
    std::string error;
    Vex::AutoPtr<Vex::ConfinedFolder> folder(Vex::ConfinedFolder::Open(argv[2], error));
    if (!folder || folder->TryLock(error) != Vex::ConfinedFolder::kLocked) {
      std::fprintf(stderr, "file_probe: cannot lock %s: %s\n", argv[2], error.c_str());
      return 1;
    }
    if (!Vex::LocationFile(argv[3]).Write(Vex::Array<Vex::uchar>())) return 1;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  std::fprintf(stderr, "usage: file_probe write-limited PATH LIMIT SIZE | hold-lock FOLDER MARKER | read-unprivileged PATH | write-crowded FOLDER NAME COUNT\n");
  return 2;
}
