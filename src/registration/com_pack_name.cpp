#include "registration/com_pack_name.h"

#include "platform/cls_ini.h"
#include "platform/numbered_walk.h"
#include "platform/path_function.h"
#include "platform/text.h"
#include "platform/windows_path.h"

namespace z5 {

namespace {

// What the reader answers for a key that is missing; a stored value equal to it counts as missing.
constexpr const char* kMissing = "TORVIK20041116";

}  // namespace

std::string GetComPackName(const Machine& machine, ProfileStore& profiles,
                           const std::string& middlewareFolder, const std::string& fileName) {
  // Without a middleware folder there is no list; none is looked for below the current folder.
  if (middlewareFolder.empty() ||
      ParseWindowsPath(middlewareFolder).kind == WindowsPath::Kind::kRelative)
    return "";
  clsINI list(machine, profiles);
  list.Filename(JoinPath(middlewareFolder, kComPackageListName));
  list.Default(kMissing);

  std::string result;
  WalkNumbered([&](int32_t n) {
    list.SectionKey("Packages");
    list.ValueKey("Package" + std::to_string(n));
    const std::string package = list.Value();
    if (package == kMissing) return WalkStep::kMissing;

    list.SectionKey(package);
    WalkNumbered([&](int32_t i) {
      list.ValueKey("File" + std::to_string(i));
      const std::string file = UCase(list.Value());
      if (file == kMissing) return WalkStep::kMissing;
      if (file != fileName) return WalkStep::kPresent;
      result = package;
      return WalkStep::kStop;
    });
    return result.empty() ? WalkStep::kPresent : WalkStep::kStop;
  });
  return result;
}

}  // namespace z5
