/*
 * Runs a list of SQL batches against the account set in one transaction and records each call in
 * the batch history. The batches and the success row are committed together. On a Z5Error the
 * transaction is dropped, and the failed run is then recorded in a second transaction of its own.
 * The first error is rethrown with the failing batch's position.
 */
#include "components/class_update.h"

#include <chrono>
#include <optional>

#include "components/account_set.h"
#include "components/batch_history.h"
#include "components/publishing_store.h"
#include "components/sql_statements.h"
#include "platform/error.h"

namespace z5 {

namespace {

constexpr const char* kSource = "Z5MClass.ClassUpdate";

// Empty text and text made only of ASCII white space both count as blank.
bool IsBlank(const std::string& batch) {
  return batch.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

}  // namespace

Variant ClassUpdate::UpdateBatch(std::string& connection, TextArray& statements) {
  auto db = OpenAccountSet(connection, machine_);
  // Built before the transaction, so the history table exists even when the batches are rolled
  // back.
  BatchHistory history(*db);

  BatchRun run;
  run.startedAt = DateTime::Now();
  run.userName = PublishingUser(userName_);
  run.statementsSha256 = StatementsSha256(statements);
  for (const std::string& batch : statements)
    if (!IsBlank(batch)) ++run.batchCount;
  // A steady clock keeps the duration correct when the wall clock is changed during the run.
  const auto started = std::chrono::steady_clock::now();
  auto stopClock = [&] {
    run.durationMs = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - started)
                                              .count());
  };

  std::optional<Z5Error> failure;
  {
    Transaction tx(*db);
    int32_t number = 0;
    try {
      for (const std::string& batch : statements) {
        // The count includes blank elements, so in {"", "bad"} the failure names batch 2 even
        // though batchCount is 1.
        ++number;
        if (IsBlank(batch)) continue;
        for (const std::string& statement : SplitSqlStatements(batch, db->Kind()))
          db->Execute(statement);
      }
      // Reset so that a failure in Record is reported as a history failure and sets no
      // failedBatch.
      number = 0;
      stopClock();
      run.succeeded = true;
      // The row goes in with the batches: it says "succeeded" exactly when they were committed.
      history.Record(run);
      tx.Commit();
      return Variant();
    } catch (const Z5Error& e) {
      std::string where =
          number > 0 ? "batch " + std::to_string(number) + ": " : "recording the batch history: ";
      failure = Z5Error(kDatabaseError, kSource, where + e.Description());
      if (number > 0) run.failedBatch = number;
      run.error = e.Description();
    }
  }  // rolled back here
  // Measured again so the failed run's duration includes the rollback.
  stopClock();
  run.succeeded = false;
  try {
    // A separate transaction, because the first one's rollback would have discarded this row.
    Transaction tx(*db);
    history.Record(run);
    tx.Commit();
  } catch (const Z5Error&) {
    // The failure of the batches is what the caller must hear about.
  }
  // Always set here: the only path out of the block without returning goes through the catch.
  throw *failure;
}

}  // namespace z5
