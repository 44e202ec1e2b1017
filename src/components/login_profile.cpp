/*
 * Reads and rewrites the [Login] section of the machine's login profile, and supplies the password
 * hash and UUID helpers that the login uses. Reading takes each key from the machine's facts.
 * Writing first checks the changes and refuses a properties string that holds a password. Then,
 * under the file lock, it rewrites the file line by line: it replaces matching keys in [Login],
 * drops emptied or repeated ones, and inserts new keys after the section's last non-blank line.
 * The libsodium helpers initialise the library once before use.
 */
#include "components/login_profile.h"

#include <regex>

#include <sodium.h>

#include <cstdio>
#include <stdexcept>

#include "platform/host_files.h"
#include "platform/text.h"

namespace z5 {

namespace {

void InitSodium() {
  // The static is set once, so a failed sodium_init is remembered and every later call throws too.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium cannot be initialised");
}

bool IsSectionHeader(const std::string& trimmed) { return !trimmed.empty() && trimmed[0] == '['; }

std::string SectionName(const std::string& trimmed) {
  size_t close = trimmed.find(']');
  // Takes the text between '[' and the first ']' and trims it: "[ Login ]" gives "Login". Without
  // a ']', it takes the rest of the line.
  return TrimBlanks(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

std::string KeyOf(const std::string& trimmed) {
  // Comment lines and lines without '=' have no key, so no change ever matches them.
  if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') return "";
  size_t eq = trimmed.find('=');
  return eq == std::string::npos ? "" : TrimBlanks(trimmed.substr(0, eq));
}

}  // namespace

LoginProfile ReadLoginProfile(const Machine& machine) {
  LoginProfile p;
  p.UserName = machine.Fact("Login", "UserName");
  p.AcctName = machine.Fact("Login", "AcctName");
  p.PropsString = machine.Fact("Login", "PropsString");
  p.SetupType = machine.Fact("Login", "SetupType");
  p.UUID = machine.Fact("Login", "UUID");
  p.PasswordHash = machine.Fact("Login", "PasswordHash");
  return p;
}

bool PropsHoldPassword(const std::string& propsString) {
  // "password" of libpq, "PWD" of ODBC connection strings.
  static const std::regex password(R"((^|[\s;:])(password|pwd)\s*=)", std::regex::icase);
  return std::regex_search(propsString, password);
}

Status WriteLoginProfile(const std::string& machineRoot,
                         const std::vector<std::pair<std::string, std::string>>& changes) {
  // These checks run before the file is touched: a key with '=', brackets or a line break, or a
  // value with a line break, would break the line structure.
  for (const auto& [key, value] : changes)
    if (key.find_first_of("=[]\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos)
      return Status::Failure(87, "the login profile cannot hold \"" + key + "\" with that value");
  const std::string path = Machine::LoginFileOf(machineRoot);
  const std::string fileName = path.substr(path.find_last_of("\\/") + 1);
  for (const auto& [key, value] : changes)
    if (key == "PropsString" && PropsHoldPassword(value))
      return Status::Failure(
          87,
          "the login properties string holds a password (password=), which every user of the "
          "machine could read in " +
              fileName +
              ": give it in the PostgreSQL password file of the users who install (~/.pgpass, "
              "on Windows %APPDATA%\\postgresql\\pgpass.conf, or the file that PGPASSFILE "
              "names) instead");
  HostFileLock lock(path);
  std::string text;
  if (Status s = ReadHostFile(path, text); !s) {
    // On Windows the login profile is a file of its own, which the first change makes.
    if (!(Machine::IsHost() && (s.Win32 == 2 || s.Win32 == 3))) return s;
    text.clear();
  }
  // The file keeps its line ends: CRLF where its first line has one (a file made or edited on
  // Windows), LF otherwise.
  const size_t firstBreak = text.find('\n');
  // A text with no '\n' at all, including an empty file, takes the host's convention.
  const bool crlf = firstBreak == std::string::npos
                        ? Machine::IsHost()
                        : firstBreak > 0 && text[firstBreak - 1] == '\r';

  std::vector<std::string> lines = Split(text, '\n');
  // An empty last piece, as a text ending in a line break gives, is dropped so that the rewrite
  // adds no blank line.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::vector<std::string> out;
  std::vector<bool> done(changes.size(), false);
  bool inLogin = false, sawLogin = false;
  size_t sectionEnd = 0;  // where new keys of [Login] go: after its last non-blank line
  for (const std::string& raw : lines) {
    std::string line = raw;
    // Lines are compared without their CR; the chosen line end is added back on write.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = TrimBlanks(line);
    if (IsSectionHeader(t)) {
      inLogin = EqualsNoCase(SectionName(t), "Login");
      if (inLogin) sawLogin = true;
      out.push_back(line);
      // sectionEnd starts just after the header, so an empty [Login] gets its new keys right under
      // it; a later [Login] header moves it again.
      if (inLogin) sectionEnd = out.size();
      continue;
    }
    if (inLogin) {
      std::string key = KeyOf(t);
      bool dropped = false;
      for (size_t i = 0; i < changes.size(); ++i) {
        if (key.empty() || !EqualsNoCase(key, changes[i].first)) continue;
        // With duplicates, for example two UserName lines and a change for UserName, the first
        // line gets the new value and the second is dropped. An empty value drops every matching
        // line.
        if (done[i] || changes[i].second.empty()) {
          dropped = true;  // a removed key, or a second line of a key already written
        } else {
          line = changes[i].first + "=" + changes[i].second;
        }
        done[i] = true;
      }
      if (dropped) continue;
      out.push_back(line);
      // Blank lines leave sectionEnd alone, so new keys go before the blank lines that separate
      // the next section.
      if (!t.empty()) sectionEnd = out.size();
      continue;
    }
    out.push_back(line);
  }
  std::vector<std::string> added;
  // Keys that were not found and have non-empty values are added in the order of the changes; an
  // empty value for an absent key adds nothing.
  for (size_t i = 0; i < changes.size(); ++i)
    if (!done[i] && !changes[i].second.empty())
      added.push_back(changes[i].first + "=" + changes[i].second);
  if (!sawLogin) {
    // A missing section is appended after one blank line: a file ending in "X=1" gets "", then
    // "[Login]", then the new keys.
    if (!out.empty() && !out.back().empty()) out.push_back("");
    out.push_back("[Login]");
    sectionEnd = out.size();
  }
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(sectionEnd), added.begin(), added.end());

  std::string result;
  for (const auto& l : out) result += l + (crlf ? "\r\n" : "\n");
  // The whole text is replaced in one atomic write while the lock is still held.
  return WriteHostFileAtomic(path, result);
}

std::string HashPassword(const std::string& password) {
  InitSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("not enough memory to hash the password");
  return hash;
}

bool VerifyPassword(const std::string& hash, const std::string& password) {
  InitSodium();
  // A malformed hash fails verification just like a wrong password.
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string NewUuid() {
  InitSodium();
  unsigned char b[16];
  randombytes_buf(b, sizeof b);
  // Byte 6's high nibble becomes 4 and byte 8's top bits become 10, so the text reads "...-4xxx-"
  // followed by a group starting with 8, 9, A or B.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4: random
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  // The buffer holds 32 hex digits, 4 dashes and the terminating NUL.
  char text[37];
  std::snprintf(text, sizeof text,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return text;
}

}  // namespace z5
