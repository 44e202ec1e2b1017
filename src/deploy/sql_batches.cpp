#include "deploy/sql_batches.h"

#include "platform/text.h"

namespace z5 {

namespace {

// The script's lines; the text after the last line end is a line of its own when not empty.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

std::vector<std::string> SplitSqlBatches(std::string_view script) {
  std::vector<std::string> list(1);
  std::string batch;
  for (std::string_view line : Lines(script)) {
    if (UCase(Trim(line)) == "GO") {
      list.back() = batch;
      list.emplace_back();
      batch.clear();
    } else {
      batch += "\r\n";
      batch += line;
    }
  }
  if (!Trim(batch).empty()) list.back() = batch;
  return list;
}

}  // namespace z5
