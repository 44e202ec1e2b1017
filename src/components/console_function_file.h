// The main-console function file: a JSON object whose one member "Functions" lists the functions
// that a package adds to the platform's main console, each an object with "ID", "Caption",
// "Command" (required, not empty), "Parent" (optional text) and "Order" (optional whole number).
// docs/publishing.md describes the format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "components/publishing_store.h"
#include "platform/localizer.h"

namespace z5 {

struct ConsoleFunctionFile {
  std::vector<ConsoleFunctionRow> functions;
  // What is wrong with the file, one message each, in the run's language; empty when it is sound.
  std::vector<std::string> problems;
};

// Reads the file's text; `fileName` names the file in the messages and in each row's sourceFile.
ConsoleFunctionFile ParseConsoleFunctionFile(std::string_view text, const std::string& fileName,
                                             Localizer& lang);

}  // namespace z5
