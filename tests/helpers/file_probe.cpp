// File actions under conditions a test cannot set up in its own process.
//   write-limited PATH LIMIT SIZE: with files capped at LIMIT bytes, writes
//   SIZE bytes to PATH through LocationFile and prints "written 0|1".
//   replace-limited FOLDER PATH LIMIT SIZE: the same through a
//   ConfinedFolder of FOLDER; prints "replace STATUS".
//   hold-lock FOLDER MARKER: takes the folder's lock (ConfinedFolder), then
//   writes the file MARKER and holds the lock until it is killed.
//   read-unprivileged PATH: as an account without rights over PATH (nobody,
//   when started as root), prints "exists 0|1" and the text read from it.
//   replace-unprivileged FOLDER PATH: as such an account, replaces PATH
//   below FOLDER through a ConfinedFolder; prints "replace STATUS".
//   write-crowded FOLDER NAME COUNT [confined]: makes the first COUNT
//   temporary names that this process would replace FOLDER/NAME through,
//   then writes three zero bytes to the file through LocationFile and prints
//   "written 0|1" (or, confined, through a ConfinedFolder of FOLDER and
//   prints "replace STATUS").
//   confined-walking FOLDER OP:PATH...: with openat2 refused as by a kernel
//   without it, opens FOLDER as a ConfinedFolder and runs each operation
//   (inspect, read, replace, mkdirs, leftovers) on its path, printing
//   "OP PATH STATUS" (and the bytes read, or the count removed) per line;
//   the operation "no-more-descriptors:" lets no new descriptor be opened,
//   and "descriptors:" prints how many more are open than at the start.
//   Exits with 77 where no system-call filter can be installed.

#include <Vex/AutoPtr.h>
#include <Vex/ConfinedFolder.h>
#include <Vex/Location.h>
#include <Vex/ProgramLog.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#ifndef _WIN32
#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <cerrno>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

namespace {

#ifndef __linux__
// An action this system cannot run; what it lacks is named.
int Unsupported(const std::string& action, const char* lacking) {
  std::fprintf(stderr, "file_probe: %s needs %s\n", action.c_str(), lacking);
  return 2;
}
#endif

#ifndef _WIN32
const char* const kStatusNames[] = {"ok", "missing", "not-a-file", "outside", "cannot-open", "too-large", "failed"};

// Replaces path below folder through a ConfinedFolder and prints
// "replace STATUS"; 2 when the folder cannot be opened.
int Replace(const std::string& folder, const std::string& path, const void* data, std::size_t size) {
  std::string error;
  Vex::AutoPtr<Vex::ConfinedFolder> confined(Vex::ConfinedFolder::Open(folder, error));
  if (!confined) return 2;
  std::printf("replace %s\n", kStatusNames[confined->Replace(path, data, size)]);
  return 0;
}

// Files of this process may grow to at most limit bytes; a write past it
// fails instead of ending the process.
bool LimitFileSize(const char* limit) {
  struct rlimit size;
  size.rlim_cur = size.rlim_max = static_cast<rlim_t>(std::atol(limit));
  std::signal(SIGXFSZ, SIG_IGN);
  return ::setrlimit(RLIMIT_FSIZE, &size) == 0;
}
#endif

#ifndef _WIN32
// Runs on as an account without rights over the files of the test (nobody,
// when started as root).
bool DropRights() {
  const uid_t nobody = 65534;
  return ::getuid() != 0 || (::setgid(nobody) == 0 && ::setuid(nobody) == 0);
}
#endif

#ifdef __linux__
// From here on openat2 fails with ENOSYS, as on kernels that lack it.
bool RefuseOpenat2() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Lets no new descriptor be opened: the limit falls to the lowest free one.
bool AllowNoMoreDescriptors() {
  const int lowest = ::dup(0);
  if (lowest < 0) return false;
  ::close(lowest);
  struct rlimit count;
  if (::getrlimit(RLIMIT_NOFILE, &count) != 0) return false;
  count.rlim_cur = static_cast<rlim_t>(lowest);
  return ::setrlimit(RLIMIT_NOFILE, &count) == 0;
}

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  if (DIR* listing = ::opendir("/proc/self/fd")) {
    while (::readdir(listing)) ++count;
    ::closedir(listing);
  }
  return count;
}

const int kNoSeccomp = 77;

int RunConfinedWalking(int argc, char** argv) {
  ::alarm(60);  // a walk that never ends fails the test instead of hanging it
  if (!RefuseOpenat2()) return kNoSeccomp;
  std::string error;
  Vex::AutoPtr<Vex::ConfinedFolder> folder(Vex::ConfinedFolder::Open(argv[2], error));
  if (!folder) return 2;
  const std::size_t descriptors = OpenDescriptors();
  for (int i = 3; i < argc; ++i) {
    const std::string argument = argv[i];
    const std::size_t colon = argument.find(':');
    const std::string op = argument.substr(0, colon), path = argument.substr(colon + 1);
    std::printf("%s %s ", op.c_str(), path.c_str());
    if (op == "leftovers") {
      std::printf("%u\n", folder->RemoveLeftovers(path));
      continue;
    }
    if (op == "descriptors") {
      std::printf("%zu\n", OpenDescriptors() - descriptors);
      continue;
    }
    if (op == "no-more-descriptors") {
      std::printf("%s\n", AllowNoMoreDescriptors() ? "set" : "refused");
      continue;
    }
    Vex::ConfinedFolder::Status status = Vex::ConfinedFolder::kFailed;
    Vex::Array<Vex::uchar> bytes;
    Vex::uint64 size = 0;
    if (op == "inspect") status = folder->Inspect(path, size);
    if (op == "read") status = folder->Read(path, bytes, 1000);
    if (op == "replace") status = folder->Replace(path, "written", 7);
    if (op == "mkdirs") status = folder->CreateParentFolders(path);
    std::printf("%s", kStatusNames[status]);
    if (op == "read" && status == Vex::ConfinedFolder::kOk)
      std::printf(" <%s>", std::string(reinterpret_cast<const char*>(bytes.data), bytes.size).c_str());
    std::printf("\n");
  }
  return 0;
}
#endif

} // namespace

int main(int argc, char** argv) {
  Vex::ProgramLog::KeepToConsole();
  const std::string action = argc > 1 ? argv[1] : "";
  if ((action == "write-limited" && argc > 4) || (action == "replace-limited" && argc > 5)) {
#ifdef _WIN32
    return Unsupported(action, "POSIX resource limits");
#else
    const bool confined = action == "replace-limited";
    if (!LimitFileSize(argv[confined ? 4 : 3])) return 2;
    Vex::Array<Vex::uchar> bytes(static_cast<Vex::uint>(std::atol(argv[confined ? 5 : 4])));
    if (!confined) {
      const bool written = Vex::LocationFile(argv[2]).Write(bytes);
      std::printf("written %d\n", written ? 1 : 0);
      return 0;
    }
    return Replace(argv[2], argv[3], bytes.data, bytes.size);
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
  if (action == "read-unprivileged" && argc > 2) {
#ifdef _WIN32
    return Unsupported(action, "POSIX accounts");
#else
    if (!DropRights()) return 2;
    const Vex::LocationFile location(argv[2]);
    std::printf("exists %d\n", location.Exists() ? 1 : 0);
    std::fflush(stdout);
    std::printf("text <%s>\n", location.ReadAscii().c_str());
    return 0;
#endif
  }
  if (action == "replace-unprivileged" && argc > 3) {
#ifdef _WIN32
    return Unsupported(action, "POSIX accounts");
#else
    return DropRights() ? Replace(argv[2], argv[3], "new", 3) : 2;
#endif
  }
  if (action == "write-crowded" && argc > 4) {
#ifdef _WIN32
    return Unsupported(action, "POSIX temporary names");
#else
    // The names of Platform::TemporaryNameFor: ".<name>.vex-<process>-<n>".
    const std::string folder = argv[2], name = argv[3];
    for (int n = 0; n < std::atoi(argv[4]); ++n) {
      const std::string temporary = folder + "/." + name + ".vex-" + std::to_string(::getpid()) + "-" + std::to_string(n);
      std::FILE* file = std::fopen(temporary.c_str(), "wb");
      if (!file) return 2;
      std::fclose(file);
    }
    if (argc > 5 && std::string(argv[5]) == "confined") return Replace(folder, name, "\0\0\0", 3);
    const bool written = Vex::LocationFile(folder + "/" + name).Write(Vex::Array<Vex::uchar>(3));
    std::printf("written %d\n", written ? 1 : 0);
    return 0;
#endif
  }
  if (action == "confined-walking" && argc > 2) {
#ifdef __linux__
    return RunConfinedWalking(argc, argv);
#else
    return Unsupported(action, "Linux's seccomp");
#endif
  }
  std::fprintf(stderr,
               "usage: file_probe write-limited PATH LIMIT SIZE | replace-limited FOLDER PATH LIMIT SIZE |\n"
               "  hold-lock FOLDER MARKER | read-unprivileged PATH | replace-unprivileged FOLDER PATH |\n"
               "  write-crowded FOLDER NAME COUNT [confined] |\n"
               "  confined-walking FOLDER OP:PATH...\n");
  return 2;
}
