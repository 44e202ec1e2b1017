// The publishing and batch components, each added to a component factory under its ProgID as the
// implementation name: "Z5MClass.ClassDefineUpdate" (metadata), "Z5ClassDeploy.ClsDeploywizard"
// (main-console function files) and "Z5MClass.ClassUpdate" (statement batches). A machine's
// registry makes them creatable by naming these implementations under
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes\<ProgID>. docs/publishing.md describes what they publish.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/component_factory.h"
#include "platform/localizer.h"
#include "platform/machine.h"

namespace z5 {

// What the components learn from the run that makes them: the login properties string of its
// session (the account set that the function-file component publishes into) and the logged-in
// user's name (recorded with what is published and run). Both are asked at every call.
struct PublishingSession {
  std::function<std::string()> PropsString;
  std::function<std::string()> UserName;
};

// The machine, the localizer (the components' messages are in the run's language) and what the
// session's functions reach must outlive every component made.
void AddPublishingComponents(ComponentFactory& factory, const Machine& machine, Localizer& lang,
                             PublishingSession session);

// The ProgIDs that AddPublishingComponents makes available.
const std::vector<std::string>& PublishingProgIds();

}  // namespace z5
