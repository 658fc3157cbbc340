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
// A command that writes holds the lock of the folder it writes in (the
// archive's, or extract's output folder) from before it reads until it has
// written, so that two commands on one archive take turns. Extract writes
// through a ConfinedFolder: nothing it writes can leave DIR through a link.

#include <Vex/Archive.h>
#include <Vex/AutoPtr.h>
#include <Vex/ConfinedFolder.h>
#include <Vex/Location.h>
#include <Vex/ProgramLog.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Vex::Archive;
using Vex::Array;
using Vex::AutoPtr;
using Vex::ConfinedFolder;
using Vex::uchar;
using Vex::uint;
using Vex::uint64;

namespace {

const int kFailure = 1;
const int kUsage = 2;

// The longest file name (one part of a path) that file systems take.
const std::size_t kLongestPart = 255;

#ifdef _WIN32
const bool kWindowsNames = true;
const char* const kSeparators = "/\\";
#else
const bool kWindowsNames = false;
const char* const kSeparators = "/";
#endif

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
    "name is checked before anything is written: a name that is absolute, climbs out of DIR or\n"
    "cannot be a file name here, two entries of one name, and a name that would be a file and a\n"
    "folder at once are refused, and so is an entry that would leave DIR through a link or find a\n"
    "file where it needs a folder (or a folder where its file goes). Another command writing in\n"
    "DIR is waited for.\n";

const char* const kAddHelp =
    "Usage: vex-archive add FILE NAME SOURCE\n"
    "\n"
    "Replaces the entry NAME of the archive FILE with the bytes of the file SOURCE, or adds it\n"
    "when FILE has none of that name (names are stored in lower case, with forward slashes).\n"
    "A name that extract would refuse, alone or beside the entries FILE has, is refused. FILE is\n"
    "rewritten as a whole and replaced in one step, never without an entry it cannot read; another\n"
    "command writing in its folder is waited for.\n";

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

// The parts of a name between the separators.
std::vector<std::string> Parts(const std::string& name, const char* separators) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of(separators, start);
    if (end == std::string::npos) end = name.size();
    parts.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Whether Windows opens a device for this part of a path, in any folder:
// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, with any extension.
bool IsWindowsDeviceName(const std::string& part) {
  std::string base = Lower(part.substr(0, part.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
  return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

// An entry name taken from outside: why it cannot be a file below the
// folder it is extracted to (empty, absolute, a drive, a ".." step, a part
// no file system takes, on Windows a name Windows refuses or changes), or
// an empty string.
std::string CheckEntryName(const std::string& name) {
  if (name.empty()) return "the name is empty";
  if (name[0] == '/' || name[0] == '\\') return "the name is absolute";
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    return "the name starts with a drive";
  for (const std::string& part : Parts(name, "/\\")) {
    if (part == "..") return "the name climbs out of the folder";
    if (part.empty()) return "the name has an empty part";
    if (part == ".") return "the name has a \".\" part";
  }
  for (const std::string& part : Parts(name, kSeparators))
    if (part.size() > kLongestPart) return "a part of the name is longer than " + std::to_string(kLongestPart) + " bytes";
  if (!kWindowsNames) return std::string();
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32)
      return "the name holds a control character, which Windows does not allow in file names";
    if (std::strchr("<>:\"|?*", c))
      return std::string("the name holds the character '") + c + "', which Windows does not allow in file names";
  }
  for (const std::string& part : Parts(name, kSeparators)) {
    if (part.back() == '.' || part.back() == ' ')
      return "a part of the name ends in a dot or a space, which Windows drops";
    if (IsWindowsDeviceName(part)) return "the part \"" + part + "\" names a device on Windows";
  }
  return std::string();
}

// The entry names of one folder, to find those that cannot be files side
// by side: two equal names, or one name as a file and as a folder.
class EntryNames {
public:
  // Why name cannot be beside the names added before, or an empty string
  // (and then it is added).
  std::string Add(const std::string& name) {
    const std::string key = Key(name);
    const auto same = files.find(key);
    if (same != files.end())
      return "another entry has the same name" + std::string(same->second == name ? " (names are stored in lower case)"
                                                                                   : " here (\"" + same->second + "\")");
    const auto below = folders.find(key);
    if (below != folders.end()) return Both(key, name, below->second);
    for (std::size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1)) {
      const auto file = files.find(key.substr(0, slash));
      if (file != files.end()) return Both(file->first, file->second, name);
    }
    files[key] = name;
    for (std::size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1))
      folders.emplace(key.substr(0, slash), name);
    return std::string();
  }

private:
  // The path the name stands for here, separators as '/'.
  static std::string Key(const std::string& name) {
    std::string key = Lower(name);
    if (kWindowsNames) std::replace(key.begin(), key.end(), '\\', '/');
    return key;
  }
  static std::string Both(const std::string& path, const std::string& file, const std::string& below) {
    return "\"" + path + "\" would be both a file and a folder (entries \"" + file + "\" and \"" + below + "\")";
  }

  std::map<std::string, std::string> files;    // path -> entry name
  std::map<std::string, std::string> folders;  // folder path -> the first entry below it
};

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

// The first entry whose bytes cannot be read, or an empty string.
std::string UnreadableEntry(Archive& archive) {
  for (int i = 0; i < archive.GetFileCount(); ++i) {
    const std::string name = archive.GetFileName(i);
    AutoPtr<Array<uchar>> bytes(archive.Read(name));
    if (!bytes.Get()) return name;
  }
  return std::string();
}

// Writes the archive back. The engine refuses to when an entry's bytes
// cannot be read, since they would be lost: that entry is named.
void SaveArchive(Archive& archive, const std::string& path) {
  if (!archive.Save()) {
    const std::string unreadable = UnreadableEntry(archive);
    archive.DiscardChanges();
    if (!unreadable.empty())
      Fail(path + ": damaged archive: the bytes of entry \"" + unreadable + "\" lie outside the file; it is left as it was");
    Fail(path + ": cannot be written; it is left as it was");
  }
}

// Takes the lock of the folder for the rest of the command, so that one
// process at a time writes there; when another holds it, says so and waits.
void LockFolder(ConfinedFolder& folder, const std::string& writing) {
  std::string error;
  ConfinedFolder::LockResult lock = folder.TryLock(error);
  if (lock == ConfinedFolder::kHeld) {
    std::fprintf(stderr, "vex-archive: waiting for another process that is writing %s\n", writing.c_str());
    std::fflush(stderr);
    lock = folder.Lock(error);
  }
  if (lock != ConfinedFolder::kLocked) Fail(folder.GetPath() + ": cannot lock the folder (" + error + ")");
}

// The folder that holds file, opened; null (with the reason in error) when
// it cannot be.
ConfinedFolder* OpenFolderOf(const std::string& file, std::string& error) {
  const std::string folder = fs::path(file).parent_path().string();
  return ConfinedFolder::Open(folder.empty() ? "." : folder, error);
}

int Pack(const std::vector<std::string>& args) {
  if (args.size() != 3 || args[1] != "-o") throw UsageError{"pack needs DIR -o FILE", kPackHelp};
  const std::string& dir = args[0];
  const std::string& output = args[2];
  std::error_code error;
  if (!fs::is_directory(dir, error)) Fail(dir + ": not a folder");
  if (fs::is_directory(output, error)) Fail(output + ": is a folder");
  std::string problem;
  AutoPtr<ConfinedFolder> folder(OpenFolderOf(output, problem));
  if (!folder) Fail(output + ": cannot be written: its folder cannot be opened (" + problem + ")");
  LockFolder(*folder, output);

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

// Why an entry cannot go where a link on its way leads.
std::string LeadsOutside(const ConfinedFolder& folder) {
  return "it leads outside " + folder.GetPath() + " through a link";
}

// Why the entry cannot be written below the folder as it is now, or an
// empty string: a link on its way that leads outside, a file where it
// needs a folder, a folder (or anything but a file) where its file goes.
std::string CheckTarget(const ConfinedFolder& folder, const std::string& name) {
  const std::string in = "\" in " + folder.GetPath();
  // Each folder on the way, then the file itself.
  for (std::size_t end = name.find_first_of(kSeparators);; end = name.find_first_of(kSeparators, end + 1)) {
    const bool file = end == std::string::npos;
    const std::string part = file ? name : name.substr(0, end);
    uint64 size = 0;
    const ConfinedFolder::Status status = folder.Inspect(part, size);
    if (status == ConfinedFolder::kMissing) return std::string();  // created on writing, with all below it
    if (status == ConfinedFolder::kOutside) return LeadsOutside(folder);
    if (status == ConfinedFolder::kOk && !file) return "\"" + part + in + " is a file, where the entry needs a folder";
    if (status == ConfinedFolder::kNotAFile && file) return "\"" + part + in + " is not a file";
    if (status != ConfinedFolder::kOk && status != ConfinedFolder::kNotAFile)
      return "\"" + part + in + " cannot be looked at";
    if (file) return std::string();
  }
}

int Extract(const std::vector<std::string>& args) {
  if (args.size() != 2) throw UsageError{"extract needs FILE and DIR", kExtractHelp};
  const std::string& path = args[0];
  const std::string& root = args[1];
  const int claimed = CheckArchiveFile(path);
  AutoPtr<Archive> archive(Archive::Open(path));
  if (archive->GetFileCount() < claimed)
    Fail(path + ": damaged archive: the directory ends after " + std::to_string(archive->GetFileCount()) + " of " +
         std::to_string(claimed) + " entries");
  const auto refuse = [&path](const std::string& name, const std::string& problem) {
    Fail(path + ": refusing to extract entry \"" + name + "\": " + problem);
  };
  // Every name is checked before anything is written, alone and beside the others.
  EntryNames names;
  for (int i = 0; i < archive->GetFileCount(); ++i) {
    const std::string name = archive->GetFileName(i);
    std::string problem = CheckEntryName(name);
    if (problem.empty()) problem = names.Add(name);
    if (!problem.empty()) refuse(name, problem);
  }
  std::error_code error;
  fs::create_directories(root, error);
  if (!fs::is_directory(root, error)) Fail(root + ": cannot create the folder");
  std::string problem;
  AutoPtr<ConfinedFolder> folder(ConfinedFolder::Open(root, problem));
  if (!folder) Fail(root + ": cannot open the folder (" + problem + ")");
  LockFolder(*folder, root);
  // And what the folder holds on every entry's way, before anything is
  // written; the writes below stay inside if it changes in the meantime.
  for (int i = 0; i < archive->GetFileCount(); ++i) {
    const std::string name = archive->GetFileName(i);
    problem = CheckTarget(*folder, name);
    if (!problem.empty()) refuse(name, problem);
  }
  for (int i = 0; i < archive->GetFileCount(); ++i) {
    const std::string name = archive->GetFileName(i);
    AutoPtr<Array<uchar>> bytes(archive->Read(name));
    if (!bytes.Get()) Fail(path + ": damaged archive: the bytes of entry \"" + name + "\" lie outside the file");
    const fs::path target = fs::path(root) / fs::path(name);
    ConfinedFolder::Status status = folder->CreateParentFolders(name);
    if (status == ConfinedFolder::kOutside) refuse(name, LeadsOutside(*folder));
    if (status != ConfinedFolder::kOk) Fail(target.parent_path().string() + ": cannot create the folder");
    status = folder->Replace(name, bytes->data, bytes->size);
    if (status == ConfinedFolder::kOutside) refuse(name, LeadsOutside(*folder));
    if (status != ConfinedFolder::kOk) Fail(target.string() + ": cannot be written");
  }
  std::printf("extracted %d entries into %s\n", archive->GetFileCount(), root.c_str());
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
  std::string error;
  AutoPtr<ConfinedFolder> folder(OpenFolderOf(path, error));
  if (!folder) {
    CheckArchiveFile(path);
    Fail(path + ": its folder cannot be opened (" + error + ")");
  }
  LockFolder(*folder, path);
  CheckArchiveFile(path);
  const Array<uchar> bytes = ReadSource(args[2]);
  AutoPtr<Archive> archive(Archive::Open(path));
  const bool replacing = archive->HasFile(name);
  // Beside the other entries, it must still be a file that extract writes.
  EntryNames names;
  for (int i = 0; i < archive->GetFileCount(); ++i)
    if (archive->GetFileName(i) != name) names.Add(archive->GetFileName(i));
  const std::string clash = names.Add(name);
  if (!clash.empty()) Fail("refusing entry name \"" + args[1] + "\": " + clash);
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
