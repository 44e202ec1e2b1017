// Splitting one statement batch into the single statements that the database layer prepares one at
// a time. A statement ends at a ";" outside quotes, quoted identifiers, comments and (PostgreSQL)
// dollar-quoted bodies; on SQLite a ";" inside a trigger body (CREATE TRIGGER ... BEGIN ...; END)
// does not end it either, by SQLite's own rule (sqlite3_complete). Pieces that hold nothing but
// blanks and comments are dropped; the closing ";" is not part of a statement. A batch for SQL
// Server stays whole: the server runs a batch itself, and a procedure or trigger must be alone in
// its batch with the ";" of its body.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "components/database.h"

namespace z5 {

std::vector<std::string> SplitSqlStatements(std::string_view batch, DatabaseKind kind);

}  // namespace z5
