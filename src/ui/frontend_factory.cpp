/*
 * Reads Z5_UI and Z5_ANSWER, checks them and builds the matching front end. MakeFrontend parses
 * the answer first, tries to make a window only for gui or an empty value, and lets ChooseFrontend
 * decide from whether that window was made.
 */
#include "ui/frontend_factory.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/text.h"
#include "ui/console_frontend.h"
#include "ui/silent_frontend.h"
#include "ui/window_maker.h"

namespace z5 {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads as empty, so unset and empty values behave alike.
  return value ? value : "";
}

}  // namespace

FrontendKind ChooseFrontend(std::string_view z5ui, bool displayReachable) {
  std::string ui = LCase(TrimBlanks(z5ui));
  if (ui == "silent") return FrontendKind::Silent;
  if (ui == "console") return FrontendKind::Console;
  if (ui == "gui" || ui.empty())
    return displayReachable ? FrontendKind::Window : FrontendKind::Console;
  // The message quotes the value as given, before trimming and lower-casing.
  throw std::invalid_argument("Z5_UI=" + std::string(z5ui) +
                              ": the front end must be gui, console or silent");
}

bool ParseUnattendedAnswer(std::string_view z5answer) {
  std::string answer = LCase(TrimBlanks(z5answer));
  if (answer == "yes") return true;
  if (answer == "no" || answer.empty()) return false;
  throw std::invalid_argument("Z5_ANSWER=" + std::string(z5answer) +
                              ": the answer must be yes or no");
}

std::unique_ptr<Frontend> MakeFrontend(Localizer& lang) {
  std::string ui = Env("Z5_UI");
  bool answerYes = ParseUnattendedAnswer(Env("Z5_ANSWER"));
  std::string wanted = LCase(TrimBlanks(ui));
  // Only a run that may show windows tries the display.
  std::unique_ptr<Frontend> window;
  if (wanted.empty() || wanted == "gui") window = MakeWindowFrontend(lang);
  // A null window means no display was reached, which turns gui or an empty value into Console;
  // Window is chosen only when the window exists.
  switch (ChooseFrontend(ui, window != nullptr)) {
    case FrontendKind::Silent:
      return std::make_unique<SilentFrontend>(answerYes);
    case FrontendKind::Window:
      return window;
    case FrontendKind::Console:
      break;
  }
  // Only an explicit gui gets the note; an empty Z5_UI falls back to the console silently.
  if (wanted == "gui") {
    std::string note = "Z5_UI=gui: no display can be reached (DISPLAY=" + Env("DISPLAY") +
                       "); the console is used.\n";
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, note.data(), note.size());
  }
  return std::make_unique<ConsoleFrontend>(lang, answerYes);
}

}  // namespace z5
