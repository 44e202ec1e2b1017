// Making a fresh machine folder.
#pragma once

#include <string>

#include "platform/error.h"

namespace z5 {

struct MachineSetupOptions {
  int CodePage = 936;
};

// Creates a bare machine in `root`: machine.ini with its documented defaults, registry/, and
// drive_c/ with the Windows, system, temporary, program-files and common-files folders that
// machine.ini names. Refuses a `root` that exists and is not an empty folder. On Windows, where the
// host is the machine, `root` is the program's data folder: it is made when missing, with a fresh
// login.ini when there is none, and what is in it stays.
Status InitMachine(const std::string& root, const MachineSetupOptions& options = {});

// The text of a fresh machine.ini (on Windows of a fresh login.ini).
std::string DefaultMachineIni(const MachineSetupOptions& options);

// Creates a bare machine folder in `root`, the machine of its own that Machine::OpenFolder opens:
// machine.ini with its documented defaults (the drive C: is the folder drive_c, the [Windows]
// facts are machine.ini's own) and the Windows, system, temporary, program-files and
// common-files folders it names. On Linux every machine is one, and this is InitMachine. On
// Windows only tests make one: the same refusals, folders made below `root` only.
Status InitMachineFolder(const std::string& root, const MachineSetupOptions& options = {});

// The [Windows] facts of machine.ini that name the machine's own folders, which setting a machine
// folder up makes.
inline constexpr const char* kMachineFolderFacts[] = {
    "WindowsDir", "SystemDir", "TempDir", "ProgramFilesDir", "CommonFilesDir", "SystemWow64Dir"};

// The text of a fresh machine folder's machine.ini (UTF-8, LF line ends).
std::string MachineFolderIni(const MachineSetupOptions& options);

}  // namespace z5
