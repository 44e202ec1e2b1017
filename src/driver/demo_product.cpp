#include "driver/demo_product.h"

#include "platform/cls_ini.h"
#include "platform/cls_registry.h"
#include "platform/file_system.h"
#include "platform/profile_store.h"

namespace z5 {

namespace {

struct DemoPart {
  const char* key;
  const char* folder;
};

constexpr DemoPart kDemoParts[] = {
    {"SOFTWARE\\VORANTE\\VXMIDDLEWARE\\QRA", kDemoMiddlewareFolder},
    {"SOFTWARE\\VORANTE\\VXPRODUCT\\QRA", "C:\\Z5\\CLIENT"},
    {"SOFTWARE\\VORANTE\\VXWEBSERVER\\QRA", "C:\\Z5\\WEB"},
    {"SOFTWARE\\VORANTE\\VXPAV\\QRA", "C:\\Z5\\PAV"},
};

Status WriteText(clsRegistry& reg, const char* name, const std::string& value) {
  reg.ValueType(static_cast<int32_t>(regtype::kSz));
  reg.ValueKey(name);
  reg.Value(Variant(value));
  if (!reg.RegError().empty())
    return Status::Failure(
        5, "write the registry value " + reg.SectionKey() + "\\" + name + ": " + reg.RegError());
  return Status::Success();
}

Status MakeFolder(const FileSystem& files, const std::string& folder) {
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

Status InitDemoProduct(const Machine& machine, bool demo) {
  if (!demo) return Status::Success();
  FileSystem files(machine);
  if (Status s = MakeFolder(files, "C:\\Z5"); !s) return s;
  clsRegistry reg(machine);
  reg.ClassKey(regroot::kLocalMachine);
  for (const DemoPart& part : kDemoParts) {
    if (Status s = MakeFolder(files, part.folder); !s) return s;
    reg.SectionKey(part.key);
    if (Status s = WriteText(reg, "Version", "5.0"); !s) return s;
    if (Status s = WriteText(reg, "Path", part.folder); !s) return s;
  }
  reg.SectionKey(kDemoParts[0].key);
  if (Status s = WriteText(reg, "SerialNO", "DEMO-0001"); !s) return s;

  ProfileStore profiles;
  clsINI packages(machine, profiles);
  packages.Filename(std::string(kDemoMiddlewareFolder) + "\\VOZIDUVAZI.REV");
  if (Status s = WriteProfile(packages, "Packages", "Package1", "Z5Middleware"); !s) return s;
  return WriteProfile(packages, "Z5Middleware", "File1", "Z5DEMOSVR.DLL");
}

}  // namespace z5
