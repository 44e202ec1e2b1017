// z5machine login: shows the login profile of the machine that Z5_MACHINE names, and changes its
// fields, the password included (kept as a slow hash, never as the password itself).
#include <iostream>
#include <optional>
#include <regex>

#include "app/machine/commands.h"
#include "components/login_profile.h"
#include "platform/machine.h"
#include "platform/terminal.h"

namespace z5::cli {

namespace {

// Each optional field is written only when given, even as empty text: --user "" writes an empty
// UserName.
struct LoginOptions {
  std::optional<std::string> user, acctName, props, setupType, uuid;
  bool password = false;
  bool noPassword = false;
};

// A connection string's password shown as stars.
std::string Masked(const std::string& props) {
  // Compiled once. Case-blind "password", blanks around "=", and a value that is either
  // single-quoted or runs to a blank or ";": "Database=x;Password = 'a b';Language=CHS" shows as
  // "Database=x;Password = ***;Language=CHS".
  static const std::regex password(R"((password\s*=\s*)('[^']*'|[^\s;]*))", std::regex::icase);
  return std::regex_replace(props, password, "$1***");
}

std::optional<std::string> ReadLine(const char* prompt, bool terminal) {
  // The prompt goes to standard error, so standard output holds only the profile shown afterwards.
  if (terminal) std::cerr << prompt << std::flush;
  std::string line;
  bool ok = false;
  {
    // The block ends before the line break is written, so echo is back on by then.
    TerminalEchoOff quiet(kStdIn, true);  // does nothing when standard input is no terminal
    ok = static_cast<bool>(std::getline(std::cin, line));
  }
  if (terminal) std::cerr << "\n";
  if (!ok) return std::nullopt;
  // Drops the carriage return of a CRLF line, so a password piped from Windows text is not hashed
  // with it.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The new password: asked twice without echo on a terminal, otherwise one line of standard input.
std::optional<std::string> NewPassword(std::string& why) {
  // Off a terminal a single line is read and no repeat is asked.
  bool terminal = IsTerminal(kStdIn);
  std::optional<std::string> first = ReadLine("New password: ", terminal);
  if (!first || first->empty()) {
    why = "no password given (use --no-password to remove the password)";
    return std::nullopt;
  }
  if (terminal) {
    std::optional<std::string> again = ReadLine("Repeat the password: ", terminal);
    if (!again || *again != *first) {
      why = "the two passwords differ";
      return std::nullopt;
    }
  }
  return first;
}

void Show(const Machine& machine) {
  LoginProfile p = ReadLoginProfile(machine);
  std::cout << "UserName=" << p.UserName << "\n"
            << "AcctName=" << p.AcctName << "\n"
            << "PropsString=" << Masked(p.PropsString) << "\n"
            << "SetupType=" << p.SetupType << "\n"
            << "UUID=" << p.UUID << "\n"
            << "Password: " << (p.PasswordHash.empty() ? "none" : "set") << "\n";
}

int Run(const LoginOptions& o) {
  std::string root = Machine::DefaultRoot();
  try {
    // Only checks that the machine opens; the profile is written by root path and reopened for
    // Show.
    Machine::Open(root);
  } catch (const std::exception& e) {
    std::cerr << "z5machine login: " << e.what() << "\n";
    return 1;
  }
  // Checked after the open, so a missing machine ends with 1 before this conflict's 2.
  if (o.password && o.noPassword) {
    std::cerr << "z5machine login: --password and --no-password exclude each other\n";
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> changes;
  auto change = [&](const char* key, const std::optional<std::string>& value) {
    if (value) changes.emplace_back(key, *value);
  };
  change("UserName", o.user);
  change("AcctName", o.acctName);
  change("PropsString", o.props);
  change("SetupType", o.setupType);
  // Only the exact text "new" is replaced by a fresh UUID; any other text is stored as given.
  change("UUID", o.uuid && *o.uuid == "new" ? std::optional(NewUuid()) : o.uuid);
  // An empty hash makes Show report "Password: none".
  if (o.noPassword) changes.emplace_back("PasswordHash", "");
  if (o.password) {
    std::string why;
    std::optional<std::string> password = NewPassword(why);
    if (!password) {
      std::cerr << "z5machine login: " << why << "\n";
      return 1;
    }
    changes.emplace_back("PasswordHash", HashPassword(*password));
  }
  // With no option given nothing is written and the current profile is only shown.
  if (!changes.empty()) {
    if (Status s = WriteLoginProfile(root, changes); !s) {
      std::cerr << "z5machine login: " << s.Text << "\n";
      return 1;
    }
  }
  // Reopened after the write so the output shows what is now stored, the password still masked.
  Show(*Machine::Open(root));
  return 0;
}

}  // namespace

void AddLoginCommand(CLI::App& app, int& exitCode) {
  auto* cmd = app.add_subcommand("login", "Show or change the login profile of " + TargetMachine());
  auto o = std::make_shared<LoginOptions>();
  cmd->add_option("--user", o->user, "The user name (an empty text removes it)");
  cmd->add_option("--acct-name", o->acctName, "The account set's name");
  cmd->add_option("--props", o->props,
                  "The login properties string, for example "
                  "\"Database=sqlite:C:\\Z5\\ACCT\\DEMO.DB;Language=CHS;Z5Version=QRA\"");
  cmd->add_option("--setup-type", o->setupType, "The setup type");
  cmd->add_option("--uuid", o->uuid, "The UUID (\"new\" makes a new one)");
  cmd->add_flag("--password", o->password,
                "Set a new password: asked without echo on a terminal, otherwise read as one line "
                "from standard input");
  cmd->add_flag("--no-password", o->noPassword, "Remove the password");
  cmd->callback([o, &exitCode] { exitCode = Run(*o); });
}

}  // namespace z5::cli
