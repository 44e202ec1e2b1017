/*
 * Keeps one row per statement-batch run in z5_batch_history and reads the rows back.
 * StatementsSha256 fingerprints the statement list that a run executed. The BatchHistory
 * constructor makes the table from a database-neutral template before Record or Runs touch it. The
 * outcome is stored as the text "succeeded" or "failed", and optional fields are stored as NULL.
 */
#include "components/batch_history.h"

#include <sodium.h>

#include <cstdio>
#include <stdexcept>

namespace z5 {

namespace {

// The braced names are placeholders that DdlFor fills with the column types of the database's
// kind.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS z5_batch_history ("
    " id {identity},"
    " run_at {timestamp} NOT NULL,"
    " user_name {text} NOT NULL,"
    " statements_sha256 {text} NOT NULL,"
    " batch_count INTEGER NOT NULL,"
    " duration_ms INTEGER NOT NULL,"
    " outcome {text} NOT NULL,"
    " failed_batch INTEGER,"
    " error {text})";

constexpr const char* kSucceeded = "succeeded";
constexpr const char* kFailed = "failed";

// Expects "YYYY-MM-DD HH:MM:SS"; anything after the seconds, such as a fraction, is ignored. A
// text with fewer than six numbers gives a default DateTime rather than an error.
DateTime ParseTimestamp(const std::string& text) {
  DateTime t;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &t.Year, &t.Month, &t.Day, &t.Hour, &t.Minute,
                  &t.Second) != 6)
    return DateTime{};
  return t;
}

}  // namespace

std::string StatementsSha256(const std::vector<std::string>& statements) {
  // sodium_init may be called on every use: it returns 1 when already initialised and fails only
  // below 0.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  const unsigned char nul = 0;
  for (const std::string& s : statements) {
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(s.data()), s.size());
    // The NUL after each element keeps the lists {"ab","c"} and {"a","bc"} from giving the same
    // digest.
    crypto_hash_sha256_update(&state, &nul, 1);
  }
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state, digest);
  // Two hex digits per digest byte plus the terminator: 65 chars for 32 bytes.
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

BatchHistory::BatchHistory(Database& db) : db_(db) {
  db_.CreateTables({DdlFor(db_.Kind(), kCreate)});
}

void BatchHistory::Record(const BatchRun& run) {
  db_.Execute(
      "INSERT INTO z5_batch_history (run_at, user_name, statements_sha256, batch_count, "
      "duration_ms, outcome, failed_batch, error) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
      {run.startedAt, run.userName, run.statementsSha256, run.batchCount, run.durationMs,
       run.succeeded ? kSucceeded : kFailed,
       run.failedBatch ? Variant(*run.failedBatch) : Variant(Null()),
       run.succeeded ? Variant(Null()) : Variant(run.error)});
}

std::vector<BatchRun> BatchHistory::Runs() {
  std::vector<BatchRun> runs;
  for (const Row& r :
       db_.Query("SELECT run_at, user_name, statements_sha256, batch_count, duration_ms, outcome, "
                 "failed_batch, error FROM z5_batch_history ORDER BY id")) {
    BatchRun run;
    run.startedAt = ParseTimestamp(r[0].ToText());
    run.userName = r[1].ToText();
    run.statementsSha256 = r[2].ToText();
    run.batchCount = r[3].ToLong();
    run.durationMs = r[4].ToLong();
    // Any outcome text other than "succeeded" reads back as a failed run.
    run.succeeded = r[5].ToText() == kSucceeded;
    // A NULL column leaves the field at its default: no failed batch and an empty error.
    if (!r[6].IsNull()) run.failedBatch = r[6].ToLong();
    if (!r[7].IsNull()) run.error = r[7].ToText();
    runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace z5
