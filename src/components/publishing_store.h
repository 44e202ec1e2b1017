// The published metadata and console functions in the account set: table z5_class_metadata (one
// row per class, keyed by its ClassID) and table z5_console_functions (one row per function of
// the main console, keyed by its ID). Publishing a key again replaces its row; a row that would
// not change is left alone and reported as unchanged. docs/publishing.md describes the tables.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/database.h"
#include "platform/collection.h"
#include "platform/date_time.h"

namespace z5 {

enum class PublishChange { kAdded, kUpdated, kUnchanged };

struct MetadataRow {
  std::string classId;
  std::string caption;
  std::optional<int32_t> version;
  std::string definition;  // the whole metadata as JSON
  std::string publishedBy;
  std::string publishedAt;
};

struct ConsoleFunctionRow {
  std::string id;
  std::string caption;
  std::string command;
  std::string parent;
  int32_t order = 0;
  std::string sourceFile;  // the name of the function file it came from
  std::string publishedBy;
  std::string publishedAt;
};

class PublishingStore {
 public:
  static constexpr const char* kMetadataTable = "z5_class_metadata";
  static constexpr const char* kFunctionsTable = "z5_console_functions";

  // Creates the two tables when they are missing.
  explicit PublishingStore(Database& db);

  PublishChange PublishMetadata(const MetadataRow& row, const DateTime& now);
  PublishChange PublishFunction(const ConsoleFunctionRow& row, const DateTime& now);

  std::vector<MetadataRow> Metadata();
  std::vector<ConsoleFunctionRow> Functions();

 private:
  Database& db_;
};

// Notes a change in the run's collection of changed identifiers, which is created when the
// reference is empty: the key `key` gets "added" or "updated" (a key added earlier in the run stays
// "added"). An unchanged row is not noted.
void NoteChanged(std::shared_ptr<Collection>& dctIDChanged, const std::string& key,
                 PublishChange change);

// The user recorded with what is published and run: what `userName` gives, or, when it is
// missing or gives "", the operating-system account that runs the program.
std::string PublishingUser(const std::function<std::string()>& userName);

// The letters, digits, "_", "." and "-" of an identifier (ClassID, function ID), 1 to 64 of them.
bool IsPublishedId(const std::string& id);

}  // namespace z5
