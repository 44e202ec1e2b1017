// The result window: the lines collected during the run, shown modally at its end with one OK
// button. This object holds the window's texts; the front end draws it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frontend.h"
#include "platform/lang_text.h"
#include "platform/localizer.h"
#include "platform/spooled_lines.h"
#include "platform/variant.h"
#include "ui/form_window.h"

namespace z5 {

// The window's title and button caption before localisation.
inline constexpr const char* kResultTitle = N_("安装结果");
inline constexpr const char* kResultOkCaption = N_("确定(&O)");

class frmLog : public FormWindow {
 public:
  frmLog(Frontend& ui, Localizer& lang, ApplyFormResourcesFn applyFormResources = {});

  // Loading: the title and the button caption in the user's language, then the form-resource
  // loader sets the fonts. A step that fails is skipped and the design-time text stays.
  void Load();

  // Empties the text.
  void ClearList();
  // Appends a line: on an empty text it becomes the text, otherwise it follows a carriage return
  // and line feed. An empty line on an empty text therefore leaves the text empty.
  void AddList(const Variant& line);
  // Appends every line of `lines` as AddList of each would. The list itself becomes the text when
  // that gives the same lines (the text was empty, no line holds a line break, the first is not
  // empty), so that a run's many result lines are not copied; it must not change while it is shown.
  void AddLines(std::shared_ptr<const SpooledLines> lines);

  // Shows the window modally (loading it first when needed); returns when the user has closed it
  // with its button.
  void Show();

  // The text: its lines joined with carriage return and line feed.
  std::string Text() const;
  // The text cut at its line breaks; no lines for an empty text.
  std::vector<std::string> Lines() const;
  const std::string& Title() const { return title_; }
  const std::string& OkCaption() const { return okCaption_; }
  const std::optional<UiFont>& Font() const { return font_; }

  std::string FormName() const override { return "frmLog"; }
  void SetFont(const UiFont& font) override { font_ = font; }

 private:
  Frontend& ui_;
  Localizer& lang_;
  ApplyFormResourcesFn applyFormResources_;
  bool loaded_ = false;
  std::string title_ = kResultTitle;
  std::string okCaption_ = kResultOkCaption;
  // Appends text cut at its line breaks.
  void AddText(std::string_view text);
  // The text's lines, copied first when they are a list given by AddLines.
  SpooledLines& OwnLines();

  // The text as its lines (null: empty); own_ is set while they are this window's own.
  std::shared_ptr<const SpooledLines> txtLog_;
  SpooledLines* own_ = nullptr;
  std::optional<UiFont> font_;
};

}  // namespace z5
