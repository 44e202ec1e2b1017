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

struct ProductPart {
  const char* key;
  const char* logText;  // nullptr: not logged
};

// By position of ProductPaths: middleware, client, web server, platform, net site, net client.
constexpr std::array<ProductPart, 6> kProductParts = {{
    {"SOFTWARE\\VORANTE\\VXMIDDLEWARE", "Vorante Z/5 中间层安装路径为："},
    {"SOFTWARE\\VORANTE\\VXPRODUCT", "Vorante Z/5 客户端安装路径为："},
    {"SOFTWARE\\VORANTE\\VXWEBSERVER", "Vorante Z/5 WEB服务器安装路径为："},
    {"SOFTWARE\\VORANTE\\VXPAV", "Vorante Z/5 PAV安装路径为："},
    {"SOFTWARE\\VORANTE\\Z5NetSite", nullptr},
    {"SOFTWARE\\VORANTE\\Z5NetClient", nullptr},
}};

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
    for (size_t i = 0; i < kProductParts.size(); ++i) {
      ResumeNext([&] {
        std::string key = kProductParts[i].key;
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
  for (size_t i = 0; i < kProductParts.size(); ++i) {
    if (!kProductParts[i].logText) continue;
    ResumeNext([&] {
      ctx_.steps.LogStep(
          ctx_.lang.LoadLangString(kProductParts[i].logText) + state_.ProductPaths[i], false);
    });
  }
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
