// What the procedures of a run reach the machine and the run's services through. The run (and each
// test) owns the services; procedures take a Context& and never reach for globals.
#pragma once

#include <string>

#include "platform/component_factory.h"
#include "platform/diagnostic_log.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/frontend.h"
#include "platform/localizer.h"
#include "platform/machine.h"
#include "platform/profile_store.h"
#include "platform/registry_reader.h"
#include "platform/step_log.h"

namespace z5 {

struct Context {
  const Machine& machine;
  FileSystem files;
  ComponentFactory& factory;
  const RegistryReader& registry;
  Frontend& ui;
  Localizer& lang;
  StepLog& steps;
  DiagnosticLog& trace;
  // The profile files the run has parsed (clsINI reads and writes through it).
  ProfileStore& profiles;
  // The program's own folder as a Windows path (through the Z: drive).
  std::string AppFolder;
  // The current error record: what an error path reads and a pending error keeps.
  ErrRecord Err;

  Context(const Machine& m, ComponentFactory& f, const RegistryReader& r, Frontend& u, Localizer& l,
          StepLog& s, DiagnosticLog& t, ProfileStore& p, std::string appFolder)
      : machine(m),
        files(m),
        factory(f),
        registry(r),
        ui(u),
        lang(l),
        steps(s),
        trace(t),
        profiles(p),
        AppFolder(std::move(appFolder)) {}
};

}  // namespace z5
