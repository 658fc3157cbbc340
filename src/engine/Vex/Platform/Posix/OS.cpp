// The platform services on POSIX systems.
//
// The machine-wide registry is a directory tree under a root folder: each
// component of a key path ("SOFTWARE\Halvane\...") is a directory, each value
// a file holding the text and its terminating zero. The root is
// kDefaultRegistryRoot, or the folder named by VEX_REGISTRY_ROOT (a relative
// one from the working directory of its first use).

#include <Vex/OS.h>

#include <Vex/Platform/Platform.h>
#include <Vex/Platform/Posix/Posix.h>

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <pwd.h>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vex {
namespace OS {
namespace {

const char* const kDefaultRegistryRoot = "/var/lib/vex/registry";
const std::size_t kRegistryBufferSize = 1024;
const int kMessageBoxOk = 1;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// A relative root is taken from the working directory of the first call that
// met one, for the life of the process: the updater reads the registry,
// changes into the installation folder, then writes it.
std::string RegistryRoot() {
  std::string root = Environment("VEX_REGISTRY_ROOT");
  if (root.empty()) return kDefaultRegistryRoot;
  if (root[0] == '/') return root;
  static const std::string base = GetWorkingDir();
  return base.empty() ? root : base + "/" + root;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The entry of dir named like name, ignoring letter case as the registry
// does; an exact match wins. Empty when there is none.
std::string FindEntry(const std::string& dir, const std::string& name) {
  const std::string exact = dir + "/" + name;
  struct stat info;
  if (::lstat(exact.c_str(), &info) == 0) return exact;
  DIR* handle = ::opendir(dir.c_str());
  if (!handle) return std::string();
  std::string found;
  while (dirent* entry = ::readdir(handle)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = dir + "/" + entry->d_name;
      break;
    }
  }
  ::closedir(handle);
  return found;
}

// The folder of a key, or "" when the key does not exist.
std::string FindKey(const std::string& key) {
  std::string dir = RegistryRoot();
  if (!IsDirectory(dir)) return std::string();
  std::vector<std::string> parts;
  StringSplit(key, parts, '\\');
  for (const std::string& part : parts) {
    if (!IsPlainName(part)) return std::string();
    dir = FindEntry(dir, part);
    if (dir.empty() || !IsDirectory(dir)) return std::string();
  }
  return dir;
}

std::string ValueFileName(const std::string& name) { return name.empty() ? std::string("(Default)") : name; }

std::string HomeDir() {
  std::string home = Environment("HOME");
  if (!home.empty()) return home;
  if (passwd* entry = ::getpwuid(::getuid()))
    if (entry->pw_dir) return entry->pw_dir;
  return std::string();
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// XDG_DOCUMENTS_DIR from the environment or from user-dirs.dirs.
std::string ConfiguredDocumentsDir(const std::string& home) {
  std::string configured = Environment("XDG_DOCUMENTS_DIR");
  if (configured.empty()) {
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    if (std::FILE* file = std::fopen((config + "/user-dirs.dirs").c_str(), "r")) {
      char line[1024];
      const char prefix[] = "XDG_DOCUMENTS_DIR=\"";
      while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, prefix, sizeof prefix - 1) != 0) continue;
        std::string value(line + sizeof prefix - 1);
        const std::size_t quote = value.find('"');
        if (quote == std::string::npos) continue;
        value.resize(quote);
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        configured = value;
      }
      std::fclose(file);
    }
  }
  if (configured.empty() || configured[0] != '/' || !IsDirectory(configured)) return std::string();
  return StripTrailingSlashes(configured);
}

void OnFatalSignal(int) { HandleFatalSignal(); }
void OnTerminate() { HandleFatalSignal(); }

} // namespace

std::string GetRegistryString(const std::string& key, const std::string& name) {
  const std::string dir = FindKey(key);
  if (dir.empty() || !IsPlainName(ValueFileName(name))) return std::string();
  const std::string path = FindEntry(dir, ValueFileName(name));
  if (path.empty()) return std::string();
  // Without waiting for the writer of a pipe: only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::string();
  struct stat info;
  std::string text;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // One byte more than the buffer tells a value that does not fit.
    char buffer[kRegistryBufferSize + 1];
    std::size_t total = 0;
    while (total < sizeof buffer) {
      ssize_t got = ::read(fd, buffer + total, sizeof buffer - total);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      total += static_cast<std::size_t>(got);
    }
    if (total <= kRegistryBufferSize) {
      text.assign(buffer, ::strnlen(buffer, total));
      if (text.size() >= kRegistryBufferSize) text.clear();
    }
  }
  ::close(fd);
  return text;
}

bool SetRegistryString(const std::string& key, const std::string& name, const std::string& value) {
  const std::string dir = FindKey(key);
  if (dir.empty() || !IsPlainName(ValueFileName(name))) return false;
  std::string path = FindEntry(dir, ValueFileName(name));
  if (path.empty()) path = dir + "/" + ValueFileName(name);

  // Replace the value atomically: a temporary file beside it, renamed over it.
  std::string temp = dir + "/.value-XXXXXX";
  const int fd = ::mkstemp(&temp[0]);
  if (fd < 0) return false;
  bool ok = Platform::WriteAll(fd, value.c_str(), value.size() + 1) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

int MessageBox(const std::string& title, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  std::fflush(stderr);
  if (Environment("DISPLAY").empty() && Environment("WAYLAND_DISPLAY").empty()) return kMessageBoxOk;
  return SDL_ShowSimpleMessageBox(0, title.c_str(), text.c_str(), nullptr) == 0 ? kMessageBoxOk : 0;
}

void ChangeDir(const std::string& path) {
  if (::chdir(path.c_str()) != 0) {
    // The working directory stays as it was; the caller is not told.
  }
}

void CreateDir(const std::string& path) { ::mkdir(path.c_str(), 0777); }

std::string GetWorkingDir() {
  char buffer[1024];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string GetDocumentsDir() {
  const std::string home = HomeDir();
  if (home.empty()) return std::string();
  const std::string documents = ConfiguredDocumentsDir(home);
  return documents.empty() ? StripTrailingSlashes(home) : documents;
}

std::string GetAppDir() {
  std::string config = Environment("XDG_CONFIG_HOME");
  if (!config.empty() && config[0] == '/') return StripTrailingSlashes(config);
  const std::string home = HomeDir();
  return home.empty() ? std::string() : StripTrailingSlashes(home) + "/.config";
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  if (path.empty()) return names;
  std::string absolute = path[0] == '/' ? path : GetWorkingDir() + "/" + path;
  const char last = absolute.back();
  if (last != '/' && last != '\\' && last != ':') absolute += '/';
  DIR* handle = ::opendir(absolute.c_str());
  if (!handle) return names;
  while (dirent* entry = ::readdir(handle)) names.push_back(entry->d_name);
  ::closedir(handle);
  return names;
}

void WriteDump(const std::string&) {
  // No minidump format on this platform; the report and the box carry it.
}

void ConfigureSignalHandlers() {
  std::signal(SIGSEGV, OnFatalSignal);
  std::set_terminate(OnTerminate);
}

} // namespace OS

int Platform::ReadInputCharacter() {
  unsigned char c = 0;
  ssize_t got;
  while ((got = ::read(STDIN_FILENO, &c, 1)) < 0 && errno == EINTR) {
  }
  return got == 1 ? c : -1;
}

} // namespace Vex
