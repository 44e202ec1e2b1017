// Splitting an SQL script into the statement batches that the batch component runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace z5 {

// Splits the script at lines that read GO (upper-cased, blanks around it removed): the list starts
// with one empty element; a GO line stores the current batch into the last element and appends a
// new empty one; every other line is added to the batch behind a carriage return and line feed, so
// each batch begins with a line break. A batch left at the end is stored only when it holds more
// than spaces. Lines end at LF, CR LF or a lone CR.
std::vector<std::string> SplitSqlBatches(std::string_view script);

}  // namespace z5
