// The sandbox's registry on POSIX systems: a private folder tree that the
// engine reads through VEX_REGISTRY_ROOT, a folder per key component and a
// file per value holding the text and its terminating zero.

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace VexTest {

namespace fs = std::filesystem;

namespace {

std::string KeyFolder(const std::string& registry) { return registry + "/SOFTWARE/Halvane/Veldra Prototype"; }

void WriteValue(const std::string& registry, const std::string& name, const std::optional<std::string>& value) {
  const std::string path = KeyFolder(registry) + "/" + name;
  std::error_code error;
  if (!value) {
    fs::remove(path, error);
    return;
  }
  fs::create_directories(KeyFolder(registry), error);
  WriteFile(path, *value + std::string(1, '\0'));
}

std::optional<std::string> ReadValue(const std::string& registry, const std::string& name) {
  const std::string path = KeyFolder(registry) + "/" + name;
  if (!FileExists(path)) return std::nullopt;
  std::string text = ReadFile(path);
  const std::size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return text;
}

// A registry in another folder with the installer's values.
void CopyValues(const std::string& from, const std::string& to) {
  fs::create_directories(KeyFolder(to));
  for (const char* name : {"Version", "Path"}) WriteValue(to, name, ReadValue(from, name));
}

} // namespace

Sandbox::Sandbox() : registry(root / "registry") { fs::create_directories(KeyFolder(registry)); }

Sandbox::~Sandbox() = default;

std::string Sandbox::Install() const { return root / "Veldra"; }

void Sandbox::SetValue(const std::string& name, const std::optional<std::string>& value) const {
  WriteValue(registry, name, value);
}

std::optional<std::string> Sandbox::Value(const std::string& name) const { return ReadValue(registry, name); }

void Sandbox::RemoveKey() const {
  std::error_code error;
  fs::remove_all(registry + "/SOFTWARE", error);
}

// Running as root, file modes deny nothing. Instead the registry moves to a
// key folder so deep that a value can be read but no new value written
// beside it: the longest path the system takes is 4095 bytes, and a value is
// replaced through a temporary name 7 bytes longer than "Version".
void Sandbox::DenyWrites() {
  const std::string suffix = "/SOFTWARE/Halvane/Veldra Prototype";
  const std::size_t keyLength = 4085; // + "/Version" = 4093, + "/.value-XXXXXX" = 4099
  std::string deep = root / "r";
  while (keyLength - suffix.size() - deep.size() > 250) deep += "/" + std::string(200, 'd');
  deep += "/" + std::string(keyLength - suffix.size() - deep.size() - 1, 'd');
  EXPECT_EQ(KeyFolder(deep).size(), keyLength);
  CopyValues(registry, deep);
  registry = deep;
}

void Sandbox::AllowWrites() {
  const std::string writable = root / "registry-writable";
  CopyValues(registry, writable);
  registry = writable;
}

ChildOptions Sandbox::HomeAndRegistry() const {
  ChildOptions options = home.Options();
  options.environment["VEX_REGISTRY_ROOT"] = registry;
  return options;
}

} // namespace VexTest
