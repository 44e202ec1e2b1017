// Text laid out for a terminal: columns taken by UTF-8 text (East Asian wide characters take two)
// and the one-line status of the console front end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/message_buttons.h"

namespace z5 {

// The columns a terminal needs for `text`; an invalid byte counts as one column.
int DisplayWidth(std::string_view text);
// The longest start of `text`, cut between characters, that fits into `columns`.
std::string FitToColumns(std::string_view text, int columns);
// The status line: "[done/total] text" when a total is known, the text alone otherwise. Line
// breaks and tabs become spaces so that the line stays one line.
std::string StatusLineText(std::string_view text, int done, int total);

// A message box as printed: "[!] title" (the icon as [X], [?], [!] or [i]) on its own line, then
// the text with its line breaks, ending in a line break.
std::string MessageBoxText(const std::string& text, int style, const std::string& title);
// The choices of a question: "是(Y) / 否(N) [是(Y)]: ", the default button in brackets.
std::string ChoicePrompt(const std::vector<MessageButton>& buttons, size_t defaultButton);
// The button that an answer typed on the terminal names: an empty answer takes the default, a
// letter the button of that access key, a number from 1 the button at that place, and the whole
// caption that button. Nothing for any other answer.
std::optional<int> ParseChoice(std::string_view answer, const std::vector<MessageButton>& buttons,
                               size_t defaultButton);

}  // namespace z5
