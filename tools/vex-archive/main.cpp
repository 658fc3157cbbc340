// vex-archive: builds and inspects the game's resource archive.
//
//   vex-archive pack DIR -o FILE
//   vex-archive list FILE
//   vex-archive extract FILE DIR
//   vex-archive add FILE NAME SOURCE
//
// Every failure is a message on standard error and exit status 1; a wrong
// command line is the message and the command's usage, status 2. Files are
// checked for the archive's magic and entry count before the engine opens
// them, since the engine treats a broken archive as a broken invariant.

#include <Vex/Archive.h>
#include <Vex/AutoPtr.h>
#include <Vex/Location.h>
#include <Vex/ProgramLog.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Vex::Archive;
using Vex::Array;
using Vex::AutoPtr;
using Vex::uchar;
using Vex::uint;

namespace {

const int kFailure = 1;
const int kUsage = 2;

const char* const kHelp =
    "Usage: vex-archive COMMAND ARGUMENTS\n"
    "Builds and inspects resource archives (resources.bin).\n"
    "\n"
    "Commands:\n"
    "  pack DIR -o FILE         pack every file below DIR into the new archive FILE\n"
    "  list FILE                list the entries of FILE with their sizes\n"
    "  extract FILE DIR         write every entry of FILE below DIR\n"
    "  add FILE NAME SOURCE     replace or add the entry NAME of FILE with the\n"
    "                           bytes of the file SOURCE\n"
    "\n"
    "`vex-archive COMMAND --help` describes each. An archive holds at most 1023 entries.\n"
    "Exit status: 0 on success, 1 on failure, 2 for a wrong command line.\n";

const char* const kPackHelp =
    "Usage: vex-archive pack DIR -o FILE\n"
    "\n"
    "Packs every file below DIR into the new archive FILE. Entries are named by their paths\n"
    "relative to DIR, with forward slashes, in lower case; two files whose names are equal once\n"
    "lower-cased are refused. FILE is replaced only once the archive is whole.\n";

const char* const kListHelp =
    "Usage: vex-archive list FILE\n"
    "\n"
    "Lists the entries of the archive FILE with their sizes, and their count and total.\n";

const char* const kExtractHelp =
    "Usage: vex-archive extract FILE DIR\n"
    "\n"
    "Writes every entry of the archive FILE below DIR, which is created when missing. Every\n"
    "name is checked before anything is written: a name that is absolute or climbs out of DIR\n"
    "is refused.\n";

const char* const kAddHelp =
    "Usage: vex-archive add FILE NAME SOURCE\n"
    "\n"
    "Replaces the entry NAME of the archive FILE with the bytes of the file SOURCE, or adds it\n"
    "when FILE has none of that name (names are stored in lower case, with forward slashes).\n"
    "FILE is rewritten as a whole and replaced in one step.\n";

// Reported failures end the command with status 1.
struct Failure {
  std::string message;
};

// A wrong command line ends it with the command's usage and status 2.
struct UsageError {
  std::string message;
  const char* help;
};

[[noreturn]] void Fail(const std::string& message) { throw Failure{message}; }

// Whether the arguments ask for the command's help (--help or -h).
bool WantsHelp(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

std::string Lower(const std::string& text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Checks what the engine would otherwise assert on; returns the entry count
// of the header.
int CheckArchiveFile(const std::string& path) {
  int count = 0;
  std::string problem;
  if (!Vex::CheckArchiveFile(path, count, problem)) Fail(path + ": " + problem);
  return count;
}

// An entry name taken from outside: empty, absolute, a drive, or a ".."
// step would place the entry outside the folder it is extracted to.
std::string CheckEntryName(const std::string& name) {
  if (name.empty()) return "the name is empty";
  if (name[0] == '/' || name[0] == '\\') return "the name is absolute";
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    return "the name starts with a drive";
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") return "the name climbs out of the folder";
    if (part.empty()) return "the name has an empty part";
    start = end + 1;
  }
  return std::string();
}

Array<uchar> ReadSource(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) Fail(path + ": no such file");
  if (!fs::is_regular_file(status)) Fail(path + ": not a file");
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) Fail(path + ": cannot be read");
  if (size > 0xFFFFFFFFu) Fail(path + ": larger than an archive entry can be (4 GiB)");
  std::ifstream file(path, std::ios::binary);
  Array<uchar> bytes(static_cast<uint>(size));
  if (size) file.read(reinterpret_cast<char*>(bytes.data), static_cast<std::streamsize>(size));
  if (!file || file.gcount() != static_cast<std::streamsize>(size)) Fail(path + ": cannot be read");
  return bytes;
}

void SaveArchive(Archive& archive, const std::string& path) {
  if (!archive.Save()) {
    archive.DiscardChanges();
    Fail(path + ": cannot be written; it is left as it was");
  }
}

int Pack(const std::vector<std::string>& args) {
  if (args.size() != 3 || args[1] != "-o") throw UsageError{"pack needs DIR -o FILE", kPackHelp};
  const std::string& dir = args[0];
  const std::string& output = args[2];
  std::error_code error;
  if (!fs::is_directory(dir, error)) Fail(dir + ": not a folder");
  if (fs::is_directory(output, error)) Fail(output + ": is a folder");

  // Entry name -> file, in name order.
  std::map<std::string, fs::path> entries;
  std::map<std::string, std::string> originals;
  const fs::path root(dir);
  fs::recursive_directory_iterator walk(root, fs::directory_options::none, error);
  if (error) Fail(dir + ": cannot be listed: " + error.message());
  for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    if (error) break;
    const fs::path& file = walk->path();
    if (!fs::is_regular_file(walk->status())) continue;
    if (fs::exists(output) && fs::equivalent(file, output, error)) continue;
    const std::string relative = file.lexically_relative(root).generic_string();
    const std::string name = Lower(relative);
    const auto taken = originals.find(name);
    if (taken != originals.end())
      Fail("\"" + taken->second + "\" and \"" + relative + "\" have the same entry name \"" + name +
           "\" (names are stored in lower case)");
    originals[name] = relative;
    entries[name] = file;
  }
  if (error) Fail(dir + ": cannot be listed: " + error.message());
  if (entries.size() > static_cast<std::size_t>(Vex::kArchiveMaximumFiles))
    Fail(dir + " holds " + std::to_string(entries.size()) + " files; an archive holds at most " +
         std::to_string(Vex::kArchiveMaximumFiles));

  // Built beside the output, which is replaced only once the archive is whole.
  const std::string partial = output + ".partial";
  fs::remove(partial, error);
  std::uintmax_t total = 0;
  {
    AutoPtr<Archive> archive(Archive::Open(partial));
    try {
      for (const auto& entry : entries) {
        Array<uchar> bytes = ReadSource(entry.second.string());
        total += bytes.size;
        archive->Write(entry.first, bytes);
      }
    } catch (...) {
      archive->DiscardChanges();
      throw;
    }
    if (entries.empty()) {
      const uchar empty[8] = {0x27, 0x7E, 0xBA, 0x00, 0, 0, 0, 0};
      if (!Vex::LocationFile(partial).Write(Array<uchar>(empty, 8))) Fail(partial + ": cannot be written");
    } else {
      SaveArchive(*archive, partial);
    }
  }
  fs::rename(partial, output, error);
  if (error) {
    fs::remove(partial, error);
    Fail(output + ": cannot be written");
  }
  std::printf("packed %zu files (%ju bytes) into %s\n", entries.size(), total, output.c_str());
  return 0;
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) throw UsageError{"list needs FILE", kListHelp};
  const std::string& path = args[0];
  const int claimed = CheckArchiveFile(path);
  AutoPtr<Archive> archive(Archive::Open(path));
  std::uintmax_t total = 0;
  for (int i = 0; i < archive->GetFileCount(); ++i) {
    const uint size = archive->GetFileSize(i);
    total += size;
    std::printf("%10u  %s\n", size, archive->GetFileName(i).c_str());
  }
  std::printf("%d entries, %ju bytes\n", archive->GetFileCount(), total);
  if (archive->GetFileCount() < claimed)
    Fail(path + ": damaged archive: the directory ends after " + std::to_string(archive->GetFileCount()) + " of " +
         std::to_string(claimed) + " entries");
  return 0;
}

int Extract(const std::vector<std::string>& args) {
  if (args.size() != 2) throw UsageError{"extract needs FILE and DIR", kExtractHelp};
  const std::string& path = args[0];
  const fs::path root(args[1]);
  const int claimed = CheckArchiveFile(path);
  AutoPtr<Archive> archive(Archive::Open(path));
  if (archive->GetFileCount() < claimed)
    Fail(path + ": damaged archive: the directory ends after " + std::to_string(archive->GetFileCount()) + " of " +
         std::to_string(claimed) + " entries");
  // Every name is checked before anything is written.
  for (int i = 0; i < archive->GetFileCount(); ++i) {
    const std::string name = archive->GetFileName(i);
    const std::string problem = CheckEntryName(name);
    if (!problem.empty()) Fail(path + ": refusing to extract entry \"" + name + "\": " + problem);
  }
  std::error_code error;
  fs::create_directories(root, error);
  if (!fs::is_directory(root, error)) Fail(root.string() + ": cannot create the folder");
  for (int i = 0; i < archive->GetFileCount(); ++i) {
    const std::string name = archive->GetFileName(i);
    AutoPtr<Array<uchar>> bytes(archive->Read(name));
    if (!bytes.Get()) Fail(path + ": damaged archive: the bytes of entry \"" + name + "\" lie outside the file");
    const fs::path target = root / fs::path(name);
    fs::create_directories(target.parent_path(), error);
    if (error) Fail(target.parent_path().string() + ": cannot create the folder: " + error.message());
    if (!Vex::LocationFile(target.string()).Write(*bytes)) Fail(target.string() + ": cannot be written");
  }
  std::printf("extracted %d entries into %s\n", archive->GetFileCount(), root.string().c_str());
  return 0;
}

int Add(const std::vector<std::string>& args) {
  if (args.size() != 3) throw UsageError{"add needs FILE, NAME and SOURCE", kAddHelp};
  const std::string& path = args[0];
  std::string name = args[1];
  std::replace(name.begin(), name.end(), '\\', '/');
  const std::string problem = CheckEntryName(name);
  if (!problem.empty()) Fail("refusing entry name \"" + args[1] + "\": " + problem);
  name = Lower(name);
  CheckArchiveFile(path);
  const Array<uchar> bytes = ReadSource(args[2]);
  AutoPtr<Archive> archive(Archive::Open(path));
  const bool replacing = archive->HasFile(name);
  if (!replacing && archive->GetFileCount() >= Vex::kArchiveMaximumFiles)
    Fail(path + ": full: an archive holds at most " + std::to_string(Vex::kArchiveMaximumFiles) + " entries");
  archive->Write(name, bytes);
  SaveArchive(*archive, path);
  std::printf("%s %s (%u bytes) in %s\n", replacing ? "replaced" : "added", name.c_str(), bytes.size, path.c_str());
  return 0;
}

struct Command {
  const char* name;
  int (*run)(const std::vector<std::string>&);
  const char* help;
};

const Command kCommands[] = {
    {"pack", Pack, kPackHelp}, {"list", List, kListHelp}, {"extract", Extract, kExtractHelp}, {"add", Add, kAddHelp}};

int Run(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError{"no command given", kHelp};
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  for (const Command& known : kCommands) {
    if (command != known.name) continue;
    if (WantsHelp(rest)) {
      std::fputs(known.help, stdout);
      return 0;
    }
    return known.run(rest);
  }
  throw UsageError{"unknown command \"" + command + "\"", kHelp};
}

} // namespace

int main(int argc, char** argv) {
  Vex::ProgramLog::KeepToConsole();
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& usage) {
    std::fflush(stdout);
    std::fprintf(stderr, "vex-archive: %s\n\n%s", usage.message.c_str(), usage.help);
    return kUsage;
  } catch (const Failure& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "vex-archive: %s\n", failure.message.c_str());
    return kFailure;
  } catch (const std::exception& exception) {
    std::fflush(stdout);
    std::fprintf(stderr, "vex-archive: %s\n", exception.what());
    return kFailure;
  }
}
