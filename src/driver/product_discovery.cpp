// Where the installed product's parts live, and the refusal of a machine that is not the
// middleware server of the package's version.
#include <array>

#include "driver/mod_main.h"
#include "platform/cls_registry.h"
#include "platform/text.h"
#include "services/error_handling.h"
#include "ui/show_message.h"

namespace z5 {

namespace {

// The registry keys of ProductPaths, by position: middleware, client, web server, platform, net
// site, net client.
constexpr std::array<const char*, 6> kProductKeys = {
    "SOFTWARE\\VORANTE\\VXMIDDLEWARE", "SOFTWARE\\VORANTE\\VXPRODUCT",
    "SOFTWARE\\VORANTE\\VXWEBSERVER",  "SOFTWARE\\VORANTE\\VXPAV",
    "SOFTWARE\\VORANTE\\Z5NetSite",    "SOFTWARE\\VORANTE\\Z5NetClient",
};

// The log line's text before the folder of the four main parts.
std::string PartLogText(Localizer& lang, size_t position) {
  switch (position) {
    case 0:
      return lang.LoadLangString("Vorante Z/5 中间层安装路径为：");
    case 1:
      return lang.LoadLangString("Vorante Z/5 客户端安装路径为：");
    case 2:
      return lang.LoadLangString("Vorante Z/5 WEB服务器安装路径为：");
    default:
      return lang.LoadLangString("Vorante Z/5 PAV安装路径为：");
  }
}

}  // namespace

void modMain::DiscoverProductPaths() {
  ResumeNext(
      [&] { ctx_.steps.LogStep(ctx_.lang.LoadLangString("读取Vorante Z/5 的安装信息"), false); });
  // The edition is asked once for the whole discovery; a failing query shows its own message
  // and leaves the edition empty.
  std::string edition;
  ResumeNext([&] { edition = mmts_.GetZ5Version(); });
  const bool editionKeys = edition == "QRA" || edition == "QRB";
  ResumeNext([&] {
    clsRegistry reg(ctx_.machine);
    reg.ClassKey(regroot::kLocalMachine);
    for (size_t i = 0; i < kProductKeys.size(); ++i) {
      ResumeNext([&] {
        std::string key = kProductKeys[i];
        if (editionKeys) key += "\\" + edition;
        reg.SectionKey(key);
        reg.ValueType(static_cast<int32_t>(regtype::kSz));
        reg.Default(Variant("NOVERSION"));
        reg.ValueKey("Version");
        // Blanks around the stored version never decide: the whole text is trimmed, and so is
        // the version itself, whose leading blanks would otherwise stand after the "_".
        std::string installed = edition + "_" + Trim(reg.Value().ToText());
        if (UCase(state_.PackageVersion) == UCase(Trim(installed))) {
          reg.Default(Variant(kPathNotFound));
          reg.ValueKey("Path");
          state_.ProductPaths[i] = reg.Value().ToText();
        } else {
          state_.ProductPaths[i] = kVersionError;
        }
      });
    }
  });
  for (size_t i = 0; i < 4; ++i)
    ResumeNext(
        [&] { ctx_.steps.LogStep(PartLogText(ctx_.lang, i) + state_.ProductPaths[i], false); });
}

bool modMain::MachineRefused() const {
  const std::string& middleware = state_.ProductPaths[0];
  return middleware == kPathNotFound || middleware == kVersionError;
}

void modMain::RefuseMachine() {
  ResumeNext([&] {
    ShowMessage(ctx_.ui, ctx_.lang,
                ctx_.lang.LoadLangString(
                    "当前机器不是Z5中间层服务器，请到Z5中间层服务器安装PAV部署安装包！"),
                msgbox::kExclamation | msgbox::kOkOnly);
  });
  FinishAndExit(RunExit::kMachineRefused);
}

}  // namespace z5
