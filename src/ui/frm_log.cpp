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

void frmLog::ClearList() { txtLog_.clear(); }

void frmLog::AddList(const Variant& line) {
  std::string text = line.ToText();
  if (txtLog_.empty())
    txtLog_ = std::move(text);
  else
    txtLog_ += "\r\n" + text;
}

std::vector<std::string> frmLog::Lines() const {
  std::vector<std::string> lines;
  if (txtLog_.empty()) return lines;
  size_t start = 0;
  for (;;) {
    size_t end = txtLog_.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(txtLog_.substr(start));
      return lines;
    }
    lines.push_back(txtLog_.substr(start, end - start));
    start = end + 2;
  }
}

void frmLog::Show() {
  if (!loaded_) Load();
  if (font_) ui_.SetResultFont(*font_);
  ui_.ShowResults(title_, okCaption_, Lines());
}

}  // namespace z5
