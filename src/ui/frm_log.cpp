/*
 * Keeps the result window's text as a list of lines and hands it, with the localised title,
 * caption and font, to the front end in Show. Appends go to a list the window owns; AddLines may
 * instead adopt the caller's shared list, which OwnLines copies before the next append so that
 * list is never written.
 */
#include "ui/frm_log.h"

#include <utility>

#include "ui/skip_on_error.h"

namespace z5 {

frmLog::frmLog(Frontend& ui, Localizer& lang, ApplyFormResourcesFn applyFormResources)
    : ui_(ui), lang_(lang), applyFormResources_(std::move(applyFormResources)) {}

void frmLog::Load() {
  loaded_ = true;
  SkipOnError([&] { title_ = lang_.LoadLangString(kResultTitle); });
  SkipOnError([&] { okCaption_ = lang_.LoadLangString(kResultOkCaption); });
  SkipOnError([&] {
    if (applyFormResources_) applyFormResources_(*this);
  });
}

void frmLog::ClearList() {
  txtLog_.reset();
  own_ = nullptr;
}

void frmLog::AddList(const Variant& line) { AddText(line.ToText()); }

void frmLog::AddText(std::string_view text) {
  // An empty append to an empty text adds no line; on a non-empty text it adds an empty line.
  if (text.empty() && (!txtLog_ || txtLog_->Count() == 0)) return;
  SpooledLines& lines = OwnLines();
  // Each CR LF ends a line: "a\r\nb" appends "a" and "b".
  for (size_t end; (end = text.find("\r\n")) != std::string_view::npos; text.remove_prefix(end + 2))
    lines.Append(text.substr(0, end));
  lines.Append(text);
}

void frmLog::AddLines(std::shared_ptr<const SpooledLines> lines) {
  if (!lines) return;
  // A first line that is empty would be dropped by AddText on an empty text: ["", "b"] gives the
  // text "b", not the list as it stands.
  bool asShown =
      (!txtLog_ || txtLog_->Count() == 0) && (lines->Count() == 0 || !lines->Line(0).empty());
  for (size_t i = 0; asShown && i < static_cast<size_t>(lines->Count()); ++i)
    asShown = lines->Line(i).find("\r\n") == std::string_view::npos;
  if (asShown) {
    txtLog_ = std::move(lines);
    own_ = nullptr;
    return;
  }
  // The text's own list first: a line read from `lines` stays valid only until the next read of
  // it, and `lines` may be what the text shows now.
  OwnLines();
  for (size_t i = 0; i < static_cast<size_t>(lines->Count()); ++i) AddText(lines->Line(i));
}

SpooledLines& frmLog::OwnLines() {
  if (!own_) {
    auto copy = std::make_shared<SpooledLines>();
    for (size_t i = 0; txtLog_ && i < static_cast<size_t>(txtLog_->Count()); ++i)
      copy->Append(txtLog_->Line(i));
    // own_ is the mutable view of the list that txtLog_ now holds.
    own_ = copy.get();
    txtLog_ = std::move(copy);
  }
  return *own_;
}

std::string frmLog::Text() const {
  std::string text;
  for (size_t i = 0; txtLog_ && i < static_cast<size_t>(txtLog_->Count()); ++i) {
    if (i) text += "\r\n";
    text += txtLog_->Line(i);
  }
  return text;
}

std::vector<std::string> frmLog::Lines() const {
  return txtLog_ ? txtLog_->Items() : std::vector<std::string>();
}

void frmLog::Show() {
  if (!loaded_) Load();
  if (font_) ui_.SetResultFont(*font_);
  static const SpooledLines kNoLines;
  ui_.ShowResults(title_, okCaption_, txtLog_ ? LineView(*txtLog_) : LineView(kNoLines));
}

}  // namespace z5
