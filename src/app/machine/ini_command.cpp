// z5machine ini get|set|delete|sections|section: profile files read and written with the
// installer's own object (clsINI) and rules, on the machine that Z5_MACHINE names. Text is printed
// and taken in UTF-8; the files hold the machine's code page.
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/machine/commands.h"
#include "platform/cls_ini.h"
#include "platform/machine.h"
#include "platform/profile_store.h"

namespace z5::cli {

namespace {

struct IniArgs {
  std::string file, section, key, value, defaultText;
  std::optional<std::string> optionalKey;
};

// The error text without its closing line break.
std::string ErrorText(const clsINI& ini) {
  std::string text = ini.ErrorDescription();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // The object's own "unknown" error follows a call that found nothing and left no system error.
  if (text == clsINI::kUnknownErrorText) text += " (nothing is stored there)";
  return text;
}

// Opens the machine and runs `body` on a clsINI for FILE; `body` returns the method's error
// number (0 for Value, whose errors show in ErrorDescription only). Reports a failure on stderr.
template <typename Body>
void RunIni(const std::string& name, const std::string& file, int& exitCode, Body body) {
  std::unique_ptr<Machine> machine;
  try {
    machine = Machine::Open(Machine::DefaultRoot());
  } catch (const std::exception& e) {
    std::cerr << "z5machine ini " << name << ": " << e.what() << "\n";
    exitCode = 1;
    return;
  }
  ProfileStore profiles;
  clsINI ini(*machine, profiles);
  ini.Filename(file);
  int32_t number = body(ini, *machine, profiles);
  if (number == 0 && ini.ErrorDescription().empty()) return;
  std::cerr << "z5machine ini " << name << ": \"" << file << "\": " << ErrorText(ini);
  if (number != 0) std::cerr << " (error " << number << ")";
  std::cerr << "\n";
  exitCode = 1;
}

// The entries of a whole list (section names, or a section's lines) of the file `ini` names, read
// without the installer's buffer limit.
template <typename Read>
std::vector<std::string> Whole(const clsINI& ini, const Machine& machine, ProfileStore& profiles,
                               Read read) {
  std::string host;
  if (!machine.ToHost(ini.Filename(), host)) return {};
  return read(profiles, host).entries;
}

}  // namespace

void AddIniCommand(CLI::App& app, int& exitCode) {
  auto* ini = app.add_subcommand(
      "ini", "Read and write profile files with the installer's rules on " + TargetMachine());
  ini->require_subcommand(1);
  auto args = std::make_shared<IniArgs>();
  const char* kFile = "Profile file: a Windows path of the machine, or a host path";

  auto* get = ini->add_subcommand("get", "Print a value (Default when nothing is stored)");
  get->add_option("FILE", args->file, kFile)->required();
  get->add_option("SECTION", args->section)->required();
  get->add_option("KEY", args->key)->required();
  get->add_option("--default", args->defaultText, "What a missing or empty value reads as");
  get->callback([args, &exitCode] {
    RunIni("get", args->file, exitCode, [&](clsINI& i, const Machine&, ProfileStore&) {
      i.SectionKey(args->section);
      i.ValueKey(args->key);
      i.Default(args->defaultText);
      // What the installer reads there, the default included; an error still goes to standard
      // error and fails the command.
      std::cout << i.Value() << "\n";
      return 0;
    });
  });

  auto* set = ini->add_subcommand("set", "Write a value, creating the file, section and key");
  set->add_option("FILE", args->file, kFile)->required();
  set->add_option("SECTION", args->section)->required();
  set->add_option("KEY", args->key)->required();
  set->add_option("VALUE", args->value)->required();
  set->callback([args, &exitCode] {
    RunIni("set", args->file, exitCode, [&](clsINI& i, const Machine&, ProfileStore&) {
      i.SectionKey(args->section);
      i.ValueKey(args->key);
      i.Value(args->value);
      return 0;
    });
  });

  auto* del = ini->add_subcommand("delete", "Remove a key, or without KEY the whole section");
  del->add_option("FILE", args->file, kFile)->required();
  del->add_option("SECTION", args->section)->required();
  del->add_option("KEY", args->optionalKey);
  del->callback([args, &exitCode] {
    RunIni("delete", args->file, exitCode, [&](clsINI& i, const Machine&, ProfileStore&) {
      i.SectionKey(args->section);
      if (!args->optionalKey) return i.DeleteSection();
      i.ValueKey(*args->optionalKey);
      return i.DeleteValueKey();
    });
  });

  auto* sections = ini->add_subcommand("sections", "Print the section names, one a line");
  sections->add_option("FILE", args->file, kFile)->required();
  sections->callback([args, &exitCode] {
    RunIni("sections", args->file, exitCode,
           [&](clsINI& i, const Machine& machine, ProfileStore& profiles) {
             std::vector<std::string> names;
             int32_t count = 0;
             int32_t number = i.GetAllSectionNames(names, count);
             if (number != 0) return number;
             // All of them, not only what the installer's buffer holds.
             for (const std::string& name :
                  Whole(i, machine, profiles, [&](ProfileStore&p, const std::string&host) {
                    return p.GetSectionNames(host, machine.Ansi(), SIZE_MAX);
                  }))
               std::cout << name << "\n";
             return 0;
           });
  });

  auto* section = ini->add_subcommand("section", "Print a section's keys as key=value lines");
  section->add_option("FILE", args->file, kFile)->required();
  section->add_option("SECTION", args->section)->required();
  section->callback([args, &exitCode] {
    RunIni("section", args->file, exitCode,
           [&](clsINI& i, const Machine& machine, ProfileStore& profiles) {
             i.SectionKey(args->section);
             std::vector<std::string> keys, values;
             int32_t count = 0;
             int32_t number = i.ReadSection(keys, values, count);
             if (number != 0) return number;
             // The whole section: the installer's buffer of 32,767 bytes would cut an install log's
             // section of a long run after some 800 steps.
             for (const std::string& line :
                  Whole(i, machine, profiles, [&](ProfileStore&p, const std::string&host) {
                    return p.GetSection(host, machine.Ansi(), args->section, SIZE_MAX);
                  }))
               if (line.find('=') != std::string::npos) std::cout << line << "\n";
             return number;
           });
  });
}

}  // namespace z5::cli
