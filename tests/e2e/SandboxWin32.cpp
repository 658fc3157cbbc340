// The sandbox's registry on Windows: the machine-wide key itself, in the test
// prefix's registry, made and removed here as the game's installer and
// uninstaller would (the engine never creates a key).

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <vector>

namespace VexTest {

namespace {

void DeleteKey() {
  ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kInstallKey);
  ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kInstallKey);
}

// Gives everyone the rights in `access` on the key, and nothing else.
bool SetKeyAccess(DWORD access) {
  HKEY key;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, WRITE_DAC, &key) != ERROR_SUCCESS) return false;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  bool done = false;
  if (::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
    EXPLICIT_ACCESSA entry = {};
    entry.grfAccessPermissions = access;
    entry.grfAccessMode = SET_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    entry.Trustee.ptstrName = static_cast<LPSTR>(everyone);
    PACL acl = nullptr;
    if (::SetEntriesInAclA(1, &entry, nullptr, &acl) == ERROR_SUCCESS) {
      SECURITY_DESCRIPTOR descriptor;
      done = ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
             ::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
             ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
      ::LocalFree(acl);
    }
    ::FreeSid(everyone);
  }
  ::RegCloseKey(key);
  return done;
}

} // namespace

Sandbox::Sandbox() {
  DeleteKey(); // left by a run that did not end
  HKEY key;
  EXPECT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(key);
}

Sandbox::~Sandbox() {
  SetKeyAccess(KEY_ALL_ACCESS);
  DeleteKey();
}

std::string Sandbox::Install() const {
  std::string path = root / "Veldra";
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

void Sandbox::SetValue(const std::string& name, const std::optional<std::string>& value) const {
  HKEY key;
  if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot open HKEY_LOCAL_MACHINE\\" << kInstallKey;
    return;
  }
  if (value) {
    EXPECT_EQ(::RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                               static_cast<DWORD>(value->size() + 1)),
              ERROR_SUCCESS)
        << name;
  } else {
    ::RegDeleteValueA(key, name.c_str());
  }
  ::RegCloseKey(key);
}

std::optional<std::string> Sandbox::Value(const std::string& name) const {
  HKEY key;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD size = 0;
  std::optional<std::string> text;
  if (::RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
    std::vector<char> bytes(size + 1, '\0');
    if (::RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(bytes.data()), &size) ==
        ERROR_SUCCESS)
      text = std::string(bytes.data());
  }
  ::RegCloseKey(key);
  return text;
}

void Sandbox::RemoveKey() const { DeleteKey(); }

// The key's access list lets everyone read it and change its access list
// (so that the sandbox can undo this), and nothing else.
void Sandbox::DenyWrites() { EXPECT_TRUE(SetKeyAccess(KEY_READ | WRITE_DAC | DELETE)); }

void Sandbox::AllowWrites() { EXPECT_TRUE(SetKeyAccess(KEY_ALL_ACCESS)); }

ChildOptions Sandbox::HomeAndRegistry() const { return home.Options(); }

} // namespace VexTest
