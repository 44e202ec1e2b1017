/*
 * Reads the account set's location from the "Database" entry of a login properties string and
 * opens it as SQLite, PostgreSQL or ODBC. EntryValue finds an entry's raw bounds, and
 * LoginPropsEntry trims the value out of them. ParseAccountSet splits the entry into kind and
 * target, taking the rest of the string for ODBC. OpenAccountSet turns a location into an open
 * database, mapping SQLite's Windows path to a host path through the machine. Every refusal is a
 * Z5Error with kDatabaseError and source "AccountSet".
 */
#include "components/account_set.h"

#include "platform/text.h"

namespace z5 {

namespace {

// Marked noreturn so ParseAccountSet may end on a call to it without a return statement.
[[noreturn]] void Refuse(const std::string& why) {
  throw Z5Error(kDatabaseError, "AccountSet", why);
}

}  // namespace

namespace {

// Where the value of the first entry with that key starts in the properties string, and where its
// entry ends (at the next ";" or the end); npos for no such entry.
size_t EntryValue(const std::string& propsString, const std::string& key, size_t& entryEnd) {
  // Entries without "=" are skipped. Example: "User=a; Database = sqlite:C:\X.DB" with key
  // "Database": the first entry (0..6) holds "User", so the scan restarts at 7, finds "=" at 17,
  // trims " Database " to a match and returns 18.
  for (size_t start = 0;;) {
    entryEnd = propsString.find(';', start);
    // When entryEnd is npos, the test eq < entryEnd still holds for any "=" found, so the last
    // entry is matched like the others.
    size_t eq = propsString.find('=', start);
    if (eq != std::string::npos && eq < entryEnd &&
        EqualsNoCase(TrimBlanks(propsString.substr(start, eq - start)), key))
      return eq + 1;
    if (entryEnd == std::string::npos) return std::string::npos;
    start = entryEnd + 1;
  }
}

}  // namespace

std::string LoginPropsEntry(const std::string& propsString, const std::string& key) {
  size_t end = 0;
  size_t value = EntryValue(propsString, key, end);
  if (value == std::string::npos) return "";
  // A length of npos takes the value to the end of the string. A blank value also yields "", which
  // callers cannot tell from a missing entry.
  return TrimBlanks(propsString.substr(value, end == std::string::npos ? end : end - value));
}

AccountSetLocation ParseAccountSet(const std::string& propsString) {
  std::string spec = LoginPropsEntry(propsString, "Database");
  if (spec.empty())
    Refuse(
        "the login properties name no account set (no entry \"Database=sqlite:<path>\", "
        "\"Database=postgresql:<connection string>\" or \"Database=odbc:<connection string>\")");
  size_t colon = spec.find(':');
  // Kind is trimmed and lower-cased, so " SQLite : C:\A.DB" is accepted. A spec with no ":" gets
  // an empty kind and is refused below.
  std::string kind = colon == std::string::npos ? "" : LCase(TrimBlanks(spec.substr(0, colon)));
  std::string target = colon == std::string::npos ? "" : TrimBlanks(spec.substr(colon + 1));
  if (kind == "sqlite" && !target.empty()) return {AccountSetKind::kSqlite, target};
  if (kind == "postgresql" && !target.empty()) return {AccountSetKind::kPostgres, target};
  // The check on target uses the value cut at the first ";". For
  // "Database=odbc:Driver={X};Server=s" that cut value is "odbc:Driver={X}", but the raw value
  // re-read here gives the target "Driver={X};Server=s".
  if (kind == "odbc" && !target.empty()) {
    // The ODBC connection string runs to the end of the properties string: its own ";" separate
    // its own entries.
    size_t end = 0;
    std::string value = propsString.substr(EntryValue(propsString, "Database", end));
    return {AccountSetKind::kOdbc, TrimBlanks(value.substr(value.find(':') + 1))};
  }
  // For connection kinds the message shows only "kind:..." and never echoes the connection string;
  // any other spec is quoted whole.
  bool connection = kind == "postgresql" || kind == "odbc";
  Refuse("the account set \"" + (connection ? kind + ":..." : spec) +
         "\" is none of \"sqlite:<path>\", \"postgresql:<connection string>\" and "
         "\"odbc:<connection string>\"");
}

std::unique_ptr<Database> OpenAccountSet(const std::string& propsString, const Machine& machine,
                                         DatabaseAccess access) {
  return OpenAccountSet(ParseAccountSet(propsString), machine, access);
}

std::unique_ptr<Database> OpenAccountSet(const AccountSetLocation& location, const Machine& machine,
                                         DatabaseAccess access) {
  // Only a SQLite file can be created here; a server database must already exist, so kCreate is
  // downgraded to plain read-write for those.
  if (location.kind != AccountSetKind::kSqlite && access == DatabaseAccess::kCreate)
    access = DatabaseAccess::kReadWrite;
  if (location.kind == AccountSetKind::kPostgres)
    return OpenPostgresDatabase(location.target, access);
  if (location.kind == AccountSetKind::kOdbc) return OpenOdbcDatabase(location.target, access);
  std::string host;
  // The SQLite target is a Windows path; the machine's drive map turns it into a host path, and a
  // path it cannot map is refused. The Windows path is passed along as well.
  if (Status s = machine.ToHost(location.target, host); !s)
    Refuse("account set \"" + location.target + "\": " + s.Text);
  return OpenSqliteDatabase(host, access, location.target);
}

}  // namespace z5
