/*
 * Drives the component catalog that suits this system. NamesForThisSystem picks the catalog and
 * its collection names, and RegisterComFile hands them to Install or Uninstall, which throw on a
 * catalog error. RegisterComFile turns such a std::exception into one logged failure line and
 * False. A finished step logs one translated line naming the file through LogDone.
 */
#include "registration/mod_z5_install.h"

#include <exception>

#include "components/catalog_objects.h"
#include "platform/lang_text.h"
#include "platform/text.h"

namespace z5 {

namespace {

// Kept in the base language; LogDone and the failure path translate them when they are used.
constexpr const char* kRegistered = N_("注册 COM+ 组件: ");
constexpr const char* kUnregistered = N_("反注册 COM+ 组件: ");
// The %1 is filled with the DLL path, and the exception text is appended after the formatted line.
constexpr const char* kRegisterFailed = N_("注册 COM+ 组件: %1 时出现错误: ");
constexpr const char* kUnregisterFailed = N_("反注册 COM+ 组件: %1 时出现错误: ");

}  // namespace

modZ5Install::modZ5Install(Context& ctx, WindowsVersionCode windowsVersion)
    : ctx_(ctx), windowsVersion_(std::move(windowsVersion)) {}

modZ5Install::CatalogNames modZ5Install::NamesForThisSystem() const {
  // Codes 0 to 5 get the transaction-server names, and code 6 and above the COM+ ones. The code is
  // read afresh each time.
  if (windowsVersion_() < winver::kWindows2000)
    return {false, kTransactionCatalogProgId, "Packages", "ComponentsInPackage"};
  return {true, kComPlusCatalogProgId, "Applications", "Components"};
}

bool modZ5Install::ComPlusAvailable() {
  try {
    CatalogNames names = NamesForThisSystem();
    // Only opening the top collection is tested and its result is discarded; any exception means
    // the catalog is unavailable.
    ctx_.factory.CreateAs<Catalog>(names.progId)->GetCollection(names.top);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool modZ5Install::RegisterComFile(const std::string& dllPath, const std::string& packageName,
                                   bool registering) {
  try {
    CatalogNames names = NamesForThisSystem();
    if (registering)
      Install(names, dllPath, packageName);
    else
      Uninstall(names, dllPath, packageName);
    return true;
  } catch (const std::exception& e) {
    // Every catalog object is released by now; the catalog's description is appended as it is.
    std::string line = ctx_.lang.FormatLangString(registering ? kRegisterFailed : kUnregisterFailed,
                                                  {Variant(dllPath)});
    ctx_.steps.LogFailure(line + e.what(), true);
    return false;
  }
}

void modZ5Install::Install(const CatalogNames& names, const std::string& dllPath,
                           const std::string& packageName) {
  // The COM+ catalog installs by application name directly, with no lookup of the package. The
  // other catalog is walked down to the package's component collection.
  if (names.comPlus) {
    ctx_.factory.CreateAs<ComAdminCatalog>(names.progId)
        ->InstallComponent(packageName, dllPath, "", "");
    LogDone(kRegistered, dllPath);
    return;
  }
  auto packages = ctx_.factory.CreateAs<Catalog>(names.progId)->GetCollection(names.top);
  // Filled before FindPackage walks its items.
  packages->Populate();
  auto package = FindPackage(*packages, packageName);
  // The transaction-server catalog names no missing package itself; a registration that cannot
  // happen is a failure, as it is for the COM+ catalog.
  if (!package)
    throw Z5Error(errnum::kInvalidProcedureCall, names.progId,
                  "there is no package \"" + packageName + "\" in the component catalog");
  packages->GetCollection(names.components, package->Key())
      ->GetUtilInterface()
      ->InstallComponent(dllPath, "", "");
  LogDone(kRegistered, dllPath);
}

void modZ5Install::Uninstall(const CatalogNames& names, const std::string& dllPath,
                             const std::string& packageName) {
  auto packages = ctx_.factory.CreateAs<Catalog>(names.progId)->GetCollection(names.top);
  packages->Populate();
  auto package = FindPackage(*packages, packageName);
  // A missing package leaves nothing to remove, and nothing is logged.
  if (!package) return;
  auto components = packages->GetCollection(names.components, package->Key());
  components->Populate();
  // From the last index to the first, so that a removal leaves the indexes still to be visited
  // in place; every component of the file goes, and each removal is saved at once.
  std::string target = UCase(dllPath);
  for (int32_t i = components->Count() - 1; i >= 0; --i) {
    // The stored DLL path is compared whole after upper-casing, so C:\A\X.DLL matches c:\a\x.dll
    // but not a different folder.
    if (UCase(components->Item(i)->Value("DLL").ToText()) != target) continue;
    components->Remove(i);
    components->SaveChanges();
  }
  LogDone(kUnregistered, dllPath);
}

std::shared_ptr<CatalogObject> modZ5Install::FindPackage(const CatalogCollection& top,
                                                         const std::string& packageName) {
  std::string target = UCase(packageName);
  for (int32_t i = 0; i < top.Count(); ++i) {
    auto entry = top.Item(i);
    if (UCase(entry->Name()) == target) return entry;
  }
  return nullptr;
}

void modZ5Install::LogDone(const char* text, const std::string& dllPath) {
  ctx_.steps.LogStep(ctx_.lang.LoadLangString(text) + dllPath, false);
}

}  // namespace z5
