// Component packages: testing whether the machine's component catalog can be opened, and
// installing a component file into its package or removing it from there. Systems with a Windows
// version code below 6 (older than Windows 2000) use the transaction-server catalog with its
// "Packages" and "ComponentsInPackage"; later systems the COM+ catalog with its "Applications" and
// "Components". Failures never reach the caller: they become a result line and False.
#pragma once

#include <memory>
#include <string>

#include "platform/context.h"
#include "registration/windows_version_code.h"

namespace z5 {

class CatalogCollection;
class CatalogObject;

class modZ5Install {
 public:
  modZ5Install(Context& ctx, WindowsVersionCode windowsVersion);

  // True when the catalog for this system can be created and its top collection read.
  bool ComPlusAvailable();

  // Installs `dllPath` into the package `packageName` (registering), or removes every component
  // of that file from the package (not registering). True when that ran without an error; a
  // removal from a package that does not exist has nothing to do and is True. On an error one
  // listed step names the file and carries the catalog's description, and the result is False.
  bool RegisterComFile(const std::string& dllPath, const std::string& packageName,
                       bool registering);

 private:
  struct CatalogNames {
    bool comPlus;
    const char* progId;
    const char* top;
    const char* components;
  };
  CatalogNames NamesForThisSystem() const;
  void Install(const CatalogNames& names, const std::string& dllPath,
               const std::string& packageName);
  void Uninstall(const CatalogNames& names, const std::string& dllPath,
                 const std::string& packageName);
  // The first object of the populated `top` collection whose name equals `packageName` in any
  // letter case; null when there is none.
  static std::shared_ptr<CatalogObject> FindPackage(const CatalogCollection& top,
                                                    const std::string& packageName);
  void LogDone(const char* text, const std::string& dllPath);

  Context& ctx_;
  WindowsVersionCode windowsVersion_;
};

}  // namespace z5
