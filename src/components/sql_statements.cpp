#include "components/sql_statements.h"

#include <sqlite3.h>

#include <cctype>

namespace z5 {

namespace {

bool IsIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Scans one batch: each call of Next() moves past one lexical element and says whether it was a
// statement end, content, or only blanks and comments.
class SqlScanner {
 public:
  enum class Token { kBlank, kContent, kSemicolon, kEnd };

  SqlScanner(std::string_view text, DatabaseKind kind) : text_(text), kind_(kind) {}

  size_t Position() const { return pos_; }

  Token Next() {
    if (pos_ >= text_.size()) return Token::kEnd;
    const char c = text_[pos_];
    if (c == ';') {
      ++pos_;
      return Token::kSemicolon;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++pos_;
      return Token::kBlank;
    }
    if (StartsHere("--")) {
      size_t eol = text_.find('\n', pos_);
      pos_ = eol == std::string_view::npos ? text_.size() : eol + 1;
      return Token::kBlank;
    }
    if (StartsHere("/*")) {
      SkipBlockComment();
      return Token::kBlank;
    }
    if (c == '\'') {
      SkipQuoted('\'', EscapeStringHere());
    } else if (c == '"') {
      SkipQuoted('"', false);
    } else if (kind_ == DatabaseKind::kSqlite && c == '`') {
      SkipQuoted('`', false);
    } else if (kind_ != DatabaseKind::kPostgres && c == '[') {
      size_t close = text_.find(']', pos_ + 1);
      pos_ = close == std::string_view::npos ? text_.size() : close + 1;
    } else if (kind_ == DatabaseKind::kPostgres && c == '$' && SkipDollarQuoted()) {
      // a dollar-quoted body, skipped whole
    } else if (IsIdentifierChar(c)) {
      while (pos_ < text_.size() && IsIdentifierChar(text_[pos_])) ++pos_;
    } else {
      ++pos_;
    }
    return Token::kContent;
  }

 private:
  bool StartsHere(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }

  // PostgreSQL's E'...' strings take backslash escapes; the E is the word just before the quote.
  bool EscapeStringHere() const {
    if (kind_ != DatabaseKind::kPostgres || pos_ == 0) return false;
    char e = text_[pos_ - 1];
    if (e != 'E' && e != 'e') return false;
    return pos_ < 2 || !IsIdentifierChar(text_[pos_ - 2]);
  }

  // From the opening quote to past the closing one; a doubled quote stands for itself.
  void SkipQuoted(char quote, bool backslashEscapes) {
    ++pos_;
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (backslashEscapes && c == '\\') {
        ++pos_;
      } else if (c == quote) {
        if (pos_ < text_.size() && text_[pos_] == quote) {
          ++pos_;
          continue;
        }
        return;
      }
    }
  }

  // PostgreSQL and SQL Server nest block comments; SQLite does not.
  void SkipBlockComment() {
    pos_ += 2;
    int depth = 1;
    while (pos_ < text_.size()) {
      if (StartsHere("*/")) {
        pos_ += 2;
        if (--depth == 0) return;
      } else if (kind_ != DatabaseKind::kSqlite && StartsHere("/*")) {
        pos_ += 2;
        ++depth;
      } else {
        ++pos_;
      }
    }
  }

  // $tag$ ... $tag$ (the tag may be empty). False, with nothing consumed, when the "$" opens no
  // such body ($1 is a parameter, a$b$ part of a name).
  bool SkipDollarQuoted() {
    if (pos_ > 0 && IsIdentifierChar(text_[pos_ - 1])) return false;
    size_t end = pos_ + 1;
    if (end < text_.size() && std::isdigit(static_cast<unsigned char>(text_[end]))) return false;
    while (end < text_.size() && text_[end] != '$') {
      if (!IsIdentifierChar(text_[end])) return false;
      ++end;
    }
    if (end >= text_.size()) return false;
    std::string_view tag = text_.substr(pos_, end - pos_ + 1);
    size_t close = text_.find(tag, end + 1);
    pos_ = close == std::string_view::npos ? text_.size() : close + tag.size();
    return true;
  }

  std::string_view text_;
  DatabaseKind kind_;
  size_t pos_ = 0;
};

// SQLite's own test of whether the text ends a statement (it knows trigger bodies).
bool SqliteStatementComplete(std::string_view text) {
  return sqlite3_complete(std::string(text).c_str()) != 0;
}

}  // namespace

std::vector<std::string> SplitSqlStatements(std::string_view batch, DatabaseKind kind) {
  std::vector<std::string> statements;
  SqlScanner scanner(batch, kind);
  size_t start = 0;
  bool content = false;
  auto finish = [&](size_t end) {
    if (content) statements.emplace_back(batch.substr(start, end - start));
    content = false;
  };
  for (;;) {
    size_t before = scanner.Position();
    SqlScanner::Token token = scanner.Next();
    if (token == SqlScanner::Token::kEnd) break;
    if (token == SqlScanner::Token::kContent) content = true;
    if (token != SqlScanner::Token::kSemicolon || kind == DatabaseKind::kSqlServer) continue;
    if (kind == DatabaseKind::kSqlite && content &&
        !SqliteStatementComplete(batch.substr(start, scanner.Position() - start)))
      continue;
    finish(before);
    start = scanner.Position();
  }
  finish(batch.size());
  return statements;
}

}  // namespace z5
