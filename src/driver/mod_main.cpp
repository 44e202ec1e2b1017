// Main and InstallWork: start-up, the checks of the list and the machine, and the walk.
#include "driver/mod_main.h"

#include "driver/install_entry.h"
#include "platform/is_administrator.h"
#include "platform/numbered_walk.h"
#include "platform/path_function.h"
#include "platform/text.h"
#include "services/error_handling.h"
#include "ui/ui_language.h"
#include "ui/wait_cursor.h"

namespace z5 {

modMain::modMain(InstallServices& services, RunState& state, std::string commandLine,
                 EntryStep installEntry)
    : services_(services),
      ctx_(services.ctx),
      mmts_(services.mmts),
      state_(state),
      commandLine_(std::move(commandLine)),
      installEntry_(installEntry ? std::move(installEntry) : EntryStep(&InstallEntry)) {}

int modMain::Main() {
  try {
    // Every step of the start-up goes on with the next one when it fails.
    ResumeNext([&] {
      mmts_.LoginCallerCode = "alctk";
      mmts_.LoginCallerName = "Z/5PAVInstall";
    });
    std::string edition = "QRC";
    ResumeNext([&] { edition = EditionCode(); });
    // The login decides alone: anything but a login ends the program at once, with nothing
    // shown and nothing logged by this program.
    int32_t login = 0;
    if (!ResumeNext([&] { login = mmts_.LoginMiddleware(edition); }) || login != -1)
      return static_cast<int>(RunExit::kLoginFailed);

    ResumeNext([&] { state_.UiLanguage = DetectUiLanguage(ctx_.machine); });
    std::string preparing;
    ResumeNext([&] { preparing = ctx_.lang.LoadLangString("正在准备安装..."); });
    ResumeNext([&] { state_.AppTitle = ctx_.lang.LoadLangString("Z/5 PAV 安装程序"); });
    ResumeNext([&] { state_.ProgressWindow.Show(state_.AppTitle); });
    ResumeNext([&] { state_.ProgressWindow.SetStatusFont(state_.UiLanguage); });
    ResumeNext([&] { ShowStatus(preparing); });
    // InstallListIni was made with the run, without a file name.
    ResumeNext([&] { state_.CommandLinePath = Trim(TrimNull(commandLine_)); });
    state_.Log.WriteLogHeader(services_.windowsInfo, ctx_.lang, state_.CommandLinePath);
    try {
      InstallWork();
    } catch (const RunEnd&) {
      throw;
    } catch (...) {
      // InstallWork closed its scope as failed; the run ends here without its footer.
      unexpected_ = CaughtError();
    }
    return static_cast<int>(RunExit::kUnexpectedError);
  } catch (const RunEnd& end) {
    return static_cast<int>(end.exit);
  }
}

std::string modMain::EditionCode() {
  std::string edition;
  {
    clsINI list(ctx_.machine, ctx_.profiles);
    list.Filename(JoinPath(ctx_.AppFolder, kInstallListName));
    list.SectionKey("Common");
    list.ValueKey("Version");
    list.Default("");
    if (ListCanBeRead(ctx_.files, list.Filename())) edition = list.Value().substr(0, 3);
  }
  if (edition != "QRA" && edition != "QRB" && edition != "QRC") edition = "QRC";
  return edition;
}

void modMain::InstallWork() {
  DiagnosticScope scope(ctx_.trace, "Z5PAVInstall.modMain.InstallWork");
  try {
    auto busy = std::make_unique<WaitCursor>(ctx_.ui);
    std::shared_ptr<Collection> dctIDChanged;
    std::string message;
    if (!ReadInstallList(message)) {
      busy.reset();
      ctx_.ui.ShowMessage(message, msgbox::kExclamation | msgbox::kOkOnly, state_.AppTitle);
      FinishAndExit(RunExit::kListInvalid);
    }
    if (IsAdministrator(ctx_.machine)) {
      WalkFileEntries(dctIDChanged);
      CompletePackageRecord();
      ShowStatus(ctx_.lang.LoadLangString("安装完毕"));
      busy.reset();
      // Result lines are also informational ("安装文件: ..."); only reported failures count.
      FinishAndExit(ctx_.steps.Failures() > 0 ? RunExit::kSomethingFailed : RunExit::kInstalled);
    }
    // No file is recorded by this run: its package record is complete as it stands.
    CompletePackageRecord();
    std::string m1 = ctx_.lang.LoadLangString("当前操作者不是系统管理员身份，不能进行安装工作。");
    ctx_.steps.LogStep(m1, false);
    std::string m2 = ctx_.lang.LoadLangString("请以操作系统管理员身份登录后再进行安装工作。");
    busy.reset();
    ctx_.ui.ShowMessage(m1 + "\r\n" + m2, msgbox::kExclamation | msgbox::kOkOnly, state_.AppTitle);
    FinishAndExit(RunExit::kNotAdministrator);
  } catch (const RunEnd&) {
    scope.Done();
    throw;
  } catch (...) {
    ctx_.Err = CaughtError();
    scope.Failed();
    throw Z5Error(ctx_.Err);
  }
}

void modMain::WalkFileEntries(std::shared_ptr<Collection>& dctIDChanged) {
  const int32_t total = CountFileEntries();
  // Entry keys past the tenth missing number, or keys that are no numbers, are never reached: a
  // list that installs nothing says so.
  if (total == 0)
    ctx_.steps.LogStep(ctx_.lang.LoadLangString("安装配置文件的 [Files] 节中没有找到文件条目（从 "
                                                "File 1 开始编号，相邻编号最多相隔九个）"),
                       false);
  int32_t done = 0;
  state_.ProgressWindow.SetProgress(done, total);
  auto announce = [&](const std::string& TargetName) {
    ShowStatus(ctx_.lang.FormatLangString("正在安装 %1 ", {TargetName}));
  };
  WalkNumbered([&](int32_t n) {
    std::string name = ReadFileEntryName(n);
    if (name == kNoFile) return WalkStep::kMissing;
    installEntry_(services_, name, state_.PackageId, dctIDChanged, announce);
    state_.Log.EndEntry();
    state_.ProgressWindow.SetProgress(++done, total);
    return WalkStep::kPresent;
  });
}

void modMain::ShowStatus(const std::string& text) { state_.ProgressWindow.ShowStatus(text); }

}  // namespace z5
