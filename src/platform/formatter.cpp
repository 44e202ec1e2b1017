/*
 * Fills numbered placeholders in a template from a list of variants.
 */
#include "platform/formatter.h"

namespace z5 {

bool Formatter::FormatString(const std::string& templ, const std::vector<Variant>& args,
                             std::string& out) const {
  std::string result;
  result.reserve(templ.size() + 16);
  size_t i = 0;
  while (i < templ.size()) {
    char c = templ[i];
    // A "%" not followed by a digit, including a final "%", is copied as an ordinary character.
    if (c != '%' || i + 1 >= templ.size() || templ[i + 1] < '0' || templ[i + 1] > '9') {
      result.push_back(c);
      ++i;
      continue;
    }
    size_t j = i + 1;
    size_t n = 0;
    bool huge = false;
    // All digits are consumed, but past 100000 the placeholder is marked huge and stays literal,
    // so n cannot overflow; "%1234567" and "%0" copy through unchanged.
    while (j < templ.size() && templ[j] >= '0' && templ[j] <= '9') {
      if (n < 100000)
        n = n * 10 + static_cast<size_t>(templ[j] - '0');
      else
        huge = true;
      ++j;
    }
    if (!huge && n >= 1 && n <= args.size())
      result += args[n - 1].ToText();
    else
      result.append(templ, i, j - i);
    i = j;
  }
  out = std::move(result);
  return true;
}

}  // namespace z5
