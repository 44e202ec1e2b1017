/*
 * Stores a deployment package and its files in the account set through the pack components, each
 * call made with the current login properties string. Each of the four pack operations runs its
 * body through Guarded. A failure therefore becomes a translated result line and a False or zero
 * result instead of an exception.
 */
#include "services/save_pack.h"

#include "components/pack_components.h"
#include "platform/host_files.h"
#include "services/error_handling.h"

namespace z5 {

namespace {

constexpr const char* kPackUpdateProgId = "Z5MPAVInstall.clsPackUpdate";
constexpr const char* kPackInfoProgId = "Z5MPAVInstall.clsPackInfo";

}  // namespace

bool clsSavePack::Guarded(const std::string& procedure, const std::function<void()>& body,
                          const FailureMessage& message) {
  // Adapts the procedure's message so that it receives the translated error description as its one
  // argument, %1.
  return RunWorkProcedure(ctx_, procedure, body, [&](const std::string& description) {
    return message({Variant(description)});
  });
}

bool clsSavePack::SavePack(Collection& dctPackInfo) {
  return Guarded(
      "Z5PAVInstall.clsSavePack.SavePack",
      [&] {
        auto update = ctx_.factory.CreateAs<IPackUpdate>(kPackUpdateProgId);
        update->SavePack(mmts_.GetPropsString(), dctPackInfo);
      },
      [&](const std::vector<Variant>& args) {
        return ctx_.lang.FormatLangString("保存部署包信息到账套时出现错误: %1", args);
      });
}

int32_t clsSavePack::GetPackID(const std::string& PackName) {
  int32_t id = 0;
  bool found = Guarded(
      "Z5PAVInstall.clsSavePack.GetPackID",
      [&] {
        auto info = ctx_.factory.CreateAs<IPackInfo>(kPackInfoProgId);
        std::string name = PackName;
        // The component's answer is converted to a long. A failure leaves id at 0, and the guard
        // result also forces 0.
        id = info->GetPackID(mmts_.GetPropsString(), name).ToLong();
      },
      [&](const std::vector<Variant>& args) {
        return ctx_.lang.FormatLangString("取部署包ID时出现错误: %1", args);
      });
  return found ? id : 0;
}

bool clsSavePack::SaveFile(Collection& dctFileInfo) {
  return Guarded(
      "Z5PAVInstall.clsSavePack.SaveFile",
      [&] {
        std::string path = dctFileInfo.Get("FilePath").ToText();
        // The file's bytes, or the integer zero when there are none, are stored together with the
        // current time before the update call.
        dctFileInfo.Set("FData", ReadFileBytes(path));
        dctFileInfo.Set("FFileDateTime", DateTime::Now());
        auto update = ctx_.factory.CreateAs<IPackUpdate>(kPackUpdateProgId);
        update->SaveFile(mmts_.GetPropsString(), dctFileInfo);
      },
      [&](const std::vector<Variant>& args) {
        return ctx_.lang.FormatLangString("保存文件到账套时出现错误: %1", args);
      });
}

bool clsSavePack::CompletePack(int32_t PackID) {
  return Guarded(
      "Z5PAVInstall.clsSavePack.CompletePack",
      [&] {
        auto update = ctx_.factory.CreateAs<IPackUpdate>(kPackUpdateProgId);
        update->CompletePack(mmts_.GetPropsString(), PackID);
      },
      [&](const std::vector<Variant>& args) {
        return ctx_.lang.FormatLangString("保存部署包信息到账套时出现错误: %1", args);
      });
}

Variant clsSavePack::ReadFileBytes(const std::string& path) {
  // The integer zero marks no content, as opposed to an empty byte array.
  const Variant none = int16_t{0};
  // The Windows path is mapped to a host path; an empty answer means there is no host file to
  // read.
  std::string host = ctx_.files.Host(path);
  if (host.empty()) return none;
  std::string content;
  // A folder, a file that cannot be read and an empty file give no bytes.
  if (!ReadHostFile(host, content) || content.empty()) return none;
  return Bytes(content.begin(), content.end());
}

}  // namespace z5
