// The C library's character set while a thread talks to ODBC drivers. A driver on Linux may turn
// the wide text it receives into its own by the C library's character set, which is ASCII in a
// program that never chose a locale: the SQLite ODBC driver then drops all but the low byte of
// every other character of a statement and opens no file whose path holds one. While an object of
// this class lives, the calling thread's character set is UTF-8 (nothing changes for other
// threads); on Windows the driver manager's wide calls need nothing of the kind.
#pragma once

namespace z5 {

class OdbcTextLocale {
 public:
  OdbcTextLocale();
  ~OdbcTextLocale();
  OdbcTextLocale(const OdbcTextLocale&) = delete;
  OdbcTextLocale& operator=(const OdbcTextLocale&) = delete;

 private:
  void* previous_ = nullptr;
  void* utf8_ = nullptr;
};

}  // namespace z5
