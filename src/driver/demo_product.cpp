/*
 * Sets up a product on a fresh machine and checks first whether one is there already. Each of the
 * four product parts pairs a registry key under HKEY_LOCAL_MACHINE with a folder. InitProduct
 * creates every folder and writes Version and Path under the part's key, with an edition sub-key
 * for QRA and QRB. It then adds SerialNO to the middleware key and writes the package list file in
 * the middleware folder. CheckNoProduct probes the same four base keys, without edition sub-keys,
 * together with the login profile.
 */
#include "driver/demo_product.h"

#include "components/login_profile.h"
#include "platform/cls_ini.h"
#include "platform/cls_registry.h"
#include "platform/file_system.h"
#include "platform/profile_store.h"
#include "platform/registry_store.h"

namespace z5 {

namespace {

struct ProductPart {
  const char* key;
  const char* folder;
};

// The first entry must stay the middleware part, because MiddlewareKey reaches it by index 0.
constexpr ProductPart kProductParts[] = {
    {"SOFTWARE\\VORANTE\\VXMIDDLEWARE", kDemoMiddlewareFolder},
    {"SOFTWARE\\VORANTE\\VXPRODUCT", "C:\\Z5\\CLIENT"},
    {"SOFTWARE\\VORANTE\\VXWEBSERVER", "C:\\Z5\\WEB"},
    {"SOFTWARE\\VORANTE\\VXPAV", "C:\\Z5\\PAV"},
};

// Only QRA and QRB add a sub-key; QRC and anything else use the base key. For example, "QRB" with
// the middleware part gives SOFTWARE\VORANTE\VXMIDDLEWARE\QRB.
std::string PartKey(const ProductPart& part, const std::string& edition) {
  bool subKey = edition == "QRA" || edition == "QRB";
  return std::string(part.key) + (subKey ? "\\" + edition : "");
}

Status WriteText(clsRegistry& reg, const char* name, const std::string& value) {
  // Failure is read from RegError's text after Value is assigned. A non-empty text becomes status
  // 5, naming the full key and the value name.
  reg.ValueType(static_cast<int32_t>(regtype::kSz));
  reg.ValueKey(name);
  reg.Value(Variant(value));
  if (!reg.RegError().empty())
    return Status::Failure(
        5, "write the registry value " + reg.SectionKey() + "\\" + name + ": " + reg.RegError());
  return Status::Success();
}

Status MakeFolder(const FileSystem& files, const std::string& folder) {
  // An existing folder counts as success, so running again over the same folders does not fail
  // here.
  if (files.FolderExists(folder)) return Status::Success();
  return files.CreateFolder(folder);
}

Status WriteProfile(clsINI& ini, const char* section, const char* key, const char* value) {
  ini.SectionKey(section);
  ini.ValueKey(key);
  ini.Value(value);
  if (!ini.ErrorDescription().empty())
    return Status::Failure(5, "write " + ini.Filename() + ": " + ini.ErrorDescription());
  return Status::Success();
}

}  // namespace

std::optional<ProductSpec> ParseProductSpec(const std::string& text, std::string& why) {
  // Only the first colon splits, so "QRA:5.1:x" gives version "5.1:x". Without a colon both fields
  // stay empty, and the edition check below rejects the text.
  size_t colon = text.find(':');
  ProductSpec spec;
  if (colon != std::string::npos) {
    spec.edition = text.substr(0, colon);
    spec.version = text.substr(colon + 1);
  }
  if (spec.edition != "QRA" && spec.edition != "QRB" && spec.edition != "QRC") {
    why = "\"" + text + "\": the product is EDITION:VERSION with the edition QRA, QRB or QRC";
    return std::nullopt;
  }
  // For example, "QRB:" fails here with an empty version, and "QRA:5 1" fails on the blank.
  if (spec.version.empty() || spec.version.find_first_of(" \t;\\\"") != std::string::npos) {
    why = "\"" + text + "\": the version must be a text without blanks, \";\", \"\\\" or quotes";
    return std::nullopt;
  }
  return spec;
}

std::string MiddlewareKey(const std::string& edition) { return PartKey(kProductParts[0], edition); }

Status CheckNoProduct(const Machine& machine) {
  auto store = RegistryStore::ForMachine(machine);
  // Probing the base keys alone covers every edition, since a registry sub-key cannot exist
  // without its parent key. OpenKey returning 0 is taken as the key being present.
  for (const ProductPart& part : kProductParts)
    if (store->OpenKey(regroot::kLocalMachine, part.key, regaccess::kQueryValue) == 0)
      return Status::Failure(183,
                             "a product is installed on this machine already (the key "
                             "HKEY_LOCAL_MACHINE\\" +
                                 std::string(part.key) + " is there): nothing was changed");
  LoginProfile login = ReadLoginProfile(machine);
  // Either a user name or a properties string in the login profile is enough to refuse.
  if (!login.UserName.empty() || !login.PropsString.empty())
    return Status::Failure(
        183, "the machine has a login profile already (user \"" + login.UserName + "\" in " +
                 Machine::LoginFileOf(machine.Root()) + "): nothing was changed");
  return Status::Success();
}

Status InitProduct(const Machine& machine, const ProductSpec& product, bool demo) {
  FileSystem files(machine);
  // C:\Z5 is made first because every part folder lies below it.
  if (Status s = MakeFolder(files, "C:\\Z5"); !s) return s;
  clsRegistry reg(machine);
  reg.ClassKey(regroot::kLocalMachine);
  for (const ProductPart& part : kProductParts) {
    if (Status s = MakeFolder(files, part.folder); !s) return s;
    // The section key selects the registry key that the following WriteText calls go to. A failure
    // stops the loop and leaves the earlier parts written.
    reg.SectionKey(PartKey(part, product.edition));
    if (Status s = WriteText(reg, "Version", product.version); !s) return s;
    if (Status s = WriteText(reg, "Path", part.folder); !s) return s;
  }
  // SerialNO goes only under the middleware key: the demo gets DEMO-0001, any other product its
  // edition, for example QRC-0001.
  reg.SectionKey(MiddlewareKey(product.edition));
  if (Status s = WriteText(reg, "SerialNO", demo ? "DEMO-0001" : product.edition + "-0001"); !s)
    return s;

  ProfileStore profiles;
  clsINI packages(machine, profiles);
  // The package list lives in the fixed middleware folder, the same folder that kProductParts
  // gives the middleware part.
  packages.Filename(std::string(kDemoMiddlewareFolder) + "\\VOZIDUVAZI.REV");
  if (!demo) {
    // An empty package list: the section without keys.
    packages.SectionKey("Packages");
    // A nonzero result is a failure; on success the list holds an empty Packages section.
    if (packages.CreateSection() != 0)
      return Status::Failure(5,
                             "write " + packages.Filename() + ": " + packages.ErrorDescription());
    return Status::Success();
  }
  // Package1 names the Z5Middleware section, which in turn names its file under File1.
  if (Status s = WriteProfile(packages, "Packages", "Package1", "Z5Middleware"); !s) return s;
  return WriteProfile(packages, "Z5Middleware", "File1", "Z5DEMOSVR.DLL");
}

Status InitDemoProduct(const Machine& machine, bool demo) {
  if (!demo) return Status::Success();
  // The demo product is fixed as edition QRA, version 5.0, with the demo flag, so SerialNO is
  // DEMO-0001 and the package list is filled.
  return InitProduct(machine, {"QRA", "5.0"}, true);
}

}  // namespace z5
