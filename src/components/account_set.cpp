#include "components/account_set.h"

#include "platform/text.h"

namespace z5 {

namespace {

[[noreturn]] void Refuse(const std::string& why) {
  throw Z5Error(kDatabaseError, "AccountSet", why);
}

}  // namespace

std::string LoginPropsEntry(const std::string& propsString, const std::string& key) {
  for (const std::string& entry : Split(propsString, ';')) {
    size_t eq = entry.find('=');
    if (eq != std::string::npos && EqualsNoCase(TrimBlanks(entry.substr(0, eq)), key))
      return TrimBlanks(entry.substr(eq + 1));
  }
  return "";
}

AccountSetLocation ParseAccountSet(const std::string& propsString) {
  std::string spec = LoginPropsEntry(propsString, "Database");
  if (spec.empty())
    Refuse(
        "the login properties name no account set (no entry \"Database=sqlite:<path>\" or "
        "\"Database=postgresql:<connection string>\")");
  size_t colon = spec.find(':');
  std::string kind = colon == std::string::npos ? "" : LCase(spec.substr(0, colon));
  std::string target = colon == std::string::npos ? "" : TrimBlanks(spec.substr(colon + 1));
  if (kind == "sqlite" && !target.empty()) return {DatabaseKind::kSqlite, target};
  if (kind == "postgresql" && !target.empty()) return {DatabaseKind::kPostgres, target};
  Refuse("the account set \"" + (kind == "postgresql" ? "postgresql:..." : spec) +
         "\" is neither \"sqlite:<path>\" nor \"postgresql:<connection string>\"");
}

std::unique_ptr<Database> OpenAccountSet(const std::string& propsString, const Machine& machine,
                                         DatabaseAccess access) {
  return OpenAccountSet(ParseAccountSet(propsString), machine, access);
}

std::unique_ptr<Database> OpenAccountSet(const AccountSetLocation& location, const Machine& machine,
                                         DatabaseAccess access) {
  if (location.kind == DatabaseKind::kPostgres) {
    if (access == DatabaseAccess::kCreate) access = DatabaseAccess::kReadWrite;
    return OpenPostgresDatabase(location.target, access);
  }
  std::string host;
  if (Status s = machine.ToHost(location.target, host); !s)
    Refuse("account set \"" + location.target + "\": " + s.Text);
  return OpenSqliteDatabase(host, access, location.target);
}

}  // namespace z5
