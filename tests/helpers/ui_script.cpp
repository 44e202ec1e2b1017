// Drives the front end that Z5_UI and Z5_ANSWER choose through a script given as arguments, for
// tests of the console and silent front ends:
//   progress TITLE | font LANGUAGE | status TEXT | count DONE TOTAL | hide | busy | idle
//   ask STYLE TEXT        prints "answer=<code>"
//   password PROMPT       prints "password=<text>" or "password=none"
//   line TEXT             adds a line to the result window
//   results               shows the result window with the lines added
// Exits 2 with the error on standard error for a bad script or environment.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "platform/localizer.h"
#include "ui/frm_log.h"
#include "ui/frm_setup.h"
#include "ui/frontend_factory.h"
#include "ui/wait_cursor.h"

namespace {

void Print(const std::string& line) {
  std::string text = line + "\n";
  [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    z5::BaseLanguage lang;
    std::unique_ptr<z5::Frontend> ui = z5::MakeFrontend(lang);
    z5::frmSetup setup(*ui);
    z5::frmLog log(*ui, lang);
    std::unique_ptr<z5::WaitCursor> busy;
    for (int i = 1; i < argc; ++i) {
      std::string command = argv[i];
      auto next = [&]() -> std::string {
        if (i + 1 >= argc) throw std::invalid_argument(command + ": argument missing");
        return argv[++i];
      };
      if (command == "progress") {
        setup.Show(next());
      } else if (command == "font") {
        setup.SetStatusFont(static_cast<int16_t>(std::stoi(next())));
      } else if (command == "status") {
        setup.ShowStatus(next());
      } else if (command == "count") {
        int done = std::stoi(next());
        setup.SetProgress(done, std::stoi(next()));
      } else if (command == "hide") {
        setup.Unload();
      } else if (command == "busy") {
        busy = std::make_unique<z5::WaitCursor>(*ui);
      } else if (command == "idle") {
        busy.reset();
      } else if (command == "ask") {
        int style = std::stoi(next());
        Print("answer=" + std::to_string(ui->ShowMessage(next(), style, "Vorante提示")));
      } else if (command == "password") {
        auto password = ui->AskPassword(next());
        Print("password=" + (password ? *password : std::string("none")));
      } else if (command == "line") {
        log.AddList(next());
      } else if (command == "results") {
        log.Show();
      } else {
        throw std::invalid_argument("unknown command " + command);
      }
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ui_script: %s\n", e.what());
    return 2;
  }
}
