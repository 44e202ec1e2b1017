// The parts of a machine that are the same on every system: machine.ini's text, the lookups
// in its facts, and the drive map's answers.
#include "platform/machine.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/text.h"

namespace z5 {

// Example: "[ windows ]" opens section "WINDOWS", and " CodePage = 936 " then adds ("CodePage",
// "936"). A "[" line without "]" takes the whole rest as the name; key lines before any section go
// under "". Lines starting with "#" are skipped as well as ";".
std::map<std::string, std::vector<std::pair<std::string, std::string>>> ParseMachineIni(
    const std::string& text) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> facts;
  std::string section;
  for (std::string line : Split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = TrimBlanks(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t[0] == '[') {
      size_t close = t.find(']');
      section = UCase(
          TrimBlanks(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      // Registers the section even when no key follows it, so FactSection finds an empty list for
      // it.
      facts[section];
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    // Splits at the first "=", so a value may itself contain "="; duplicate keys are all kept in
    // file order, and Fact returns the first.
    facts[section].emplace_back(TrimBlanks(t.substr(0, eq)), TrimBlanks(t.substr(eq + 1)));
  }
  return facts;
}

std::string Machine::Fact(const std::string& section, const std::string& key,
                          const std::string& fallback) const {
  for (const auto& [k, v] : FactSection(section))
    if (EqualsNoCase(k, key)) return v;
  return fallback;
}

const std::vector<std::pair<std::string, std::string>>& Machine::FactSection(
    const std::string& section) const {
  // A static empty list, so a missing section gets a reference that stays valid after the call.
  static const std::vector<std::pair<std::string, std::string>> kNone;
  auto it = facts_.find(UCase(section));
  return it == facts_.end() ? kNone : it->second;
}

void Machine::UseCodePageFact() {
  std::string cp = Fact("Windows", "CodePage", "936");
  // atoi reads only the leading digits ("936x" gives 936); IsKnown alone decides whether the
  // result is accepted.
  int number = std::atoi(cp.c_str());
  if (!CodePage::IsKnown(number))
    throw std::runtime_error("machine \"" + root_ + "\": unknown code page \"" + cp + "\"");
  ansi_ = std::make_unique<CodePage>(number);
}

std::string Machine::DriveFolder(char letter) const {
  // Looks the letter up upper-cased, so "c" finds what is stored under "C".
  auto it = drives_.find(UCase(std::string(1, letter))[0]);
  return it == drives_.end() ? "" : it->second;
}

std::string Machine::HostOf(const std::string& windowsPath) const {
  std::string host;
  // On failure the answer is empty rather than whatever ToHost left in `host`.
  return ToHost(windowsPath, host) ? host : "";
}

}  // namespace z5
