// The end of every run: the list and the log closed, the progress window unloaded, the result
// window shown when the run collected result lines, and the program ended.
#include "driver/form_resources.h"
#include "driver/mod_main.h"
#include "services/error_handling.h"
#include "ui/frm_log.h"

namespace z5 {

void modMain::FinishAndExit(RunExit exit) {
  // The reader of the install list is released: it names no file any more, and the list's parsed
  // copy is given back before the result window takes its lines.
  ResumeNext([&] { state_.InstallListIni.Release(); });
  ResumeNext([&] { state_.Log.WriteLogFooter(); });
  ResumeNext([&] { state_.ProgressWindow.Unload(); });
  // The window is given the log's list itself, not a copy of its lines.
  std::shared_ptr<const SpooledLines> results = state_.Log.SharedResultList();
  if (results && results->Count() >= 1) {
    ResumeNext([&] {
      frmLog window(ctx_.ui, ctx_.lang, FormResourcesOf(mmts_));
      window.Load();
      window.ClearList();
      window.AddLines(results);
      window.Show();
    });
  }
  throw RunEnd{exit};
}

}  // namespace z5
