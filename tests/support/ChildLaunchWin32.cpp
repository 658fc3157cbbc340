#include "support/ChildLaunch.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace VexTest {
namespace {

// Environment names ignore letter case on Windows.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
    });
  }
};

// One argument quoted so that the child's runtime splits it back unchanged.
std::string Quote(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

// The parent's environment with the changes applied, as a block of
// "name=value" strings each ending in a zero, the whole ending in another.
std::string EnvironmentBlock(const ChildOptions& options) {
  std::map<std::string, std::string, NoCase> environment;
  std::vector<std::string> hidden;  // "=C:=C:\\..." entries keep each drive's working directory
  if (char* block = ::GetEnvironmentStringsA()) {
    for (const char* entry = block; *entry; entry += std::strlen(entry) + 1) {
      const std::string text(entry);
      const std::size_t equals = text.find('=', 1);
      if (text[0] == '=' || equals == std::string::npos)
        hidden.push_back(text);
      else
        environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    ::FreeEnvironmentStringsA(block);
  }
  for (const auto& change : options.environment) {
    if (change.second)
      environment[change.first] = *change.second;
    else
      environment.erase(change.first);
  }
  std::string result;
  for (const std::string& entry : hidden) result += entry + '\0';
  for (const auto& variable : environment) result += variable.first + "=" + variable.second + '\0';
  result += '\0';
  return result;
}

} // namespace

HANDLE OpenInheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
  return ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &security, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Under Wine, a POSIX path (the build's folders) in the form Windows
// programs use; other paths as they are.
std::string DosPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  typedef WCHAR* (CDECL * Converter)(const char*);
  const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  const FARPROC found = kernel ? ::GetProcAddress(kernel, "wine_get_dos_file_name") : nullptr;
  if (!found) return path;
  WCHAR* wide = reinterpret_cast<Converter>(reinterpret_cast<void (*)()>(found))(path.c_str());
  if (!wide) return path;
  char narrow[MAX_PATH * 2];
  const int length = ::WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
  ::HeapFree(::GetProcessHeap(), 0, wide);
  return length > 0 ? std::string(narrow) : path;
}

// The standard streams are in text mode: "\r\n" ends a line.
std::string TextLines(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
  return text;
}


bool StartChild(const std::vector<std::string>& argv, const ChildOptions& options, HANDLE in, HANDLE out, HANDLE err,
                PROCESS_INFORMATION& process, DWORD& error) {
  std::string commandLine;
  for (const std::string& argument : argv) commandLine += (commandLine.empty() ? "" : " ") + Quote(argument);
  std::string environment = EnvironmentBlock(options);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  process = PROCESS_INFORMATION();
  const BOOL started = ::CreateProcessA(DosPath(argv[0]).c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0,
                                        &environment[0], options.workingDir.empty() ? nullptr : options.workingDir.c_str(),
                                        &startup, &process);
  error = started ? 0 : ::GetLastError();
  return started != 0;
}

} // namespace VexTest
