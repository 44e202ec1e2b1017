// The history of statement-batch runs in the account set (table z5_batch_history): one row per
// call of the batch component, successful or not, so that an administrator can see which script
// ran when, for whom, and how it ended. docs/publishing.md describes the table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "components/database.h"
#include "platform/date_time.h"

namespace z5 {

struct BatchRun {
  DateTime startedAt;
  std::string userName;
  std::string statementsSha256;  // see StatementsSha256
  int32_t batchCount = 0;        // the batches that were to run (blank ones not counted)
  int32_t durationMs = 0;
  bool succeeded = false;
  std::optional<int32_t> failedBatch;  // the number of the batch that failed (from 1)
  std::string error;                   // the database's message, "" on success
};

// The SHA-256 (lower-case hex) of a statement list: of every element's UTF-8 bytes, each followed
// by one NUL byte, in order; blank elements included, so the digest identifies the list as given.
std::string StatementsSha256(const std::vector<std::string>& statements);

class BatchHistory {
 public:
  static constexpr const char* kTable = "z5_batch_history";

  // Creates the table when it is missing.
  explicit BatchHistory(Database& db);

  void Record(const BatchRun& run);
  // Every row, oldest first.
  std::vector<BatchRun> Runs();

 private:
  Database& db_;
};

}  // namespace z5
