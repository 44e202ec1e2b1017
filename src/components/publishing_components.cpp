/*
 * Registers factory functions for the three publishing components. Each function builds a new
 * component on every call from the machine, localizer and session captured here.
 */
#include "components/publishing_components.h"

#include <memory>

#include "components/class_define_update.h"
#include "components/class_update.h"
#include "components/deploy_wizard.h"

namespace z5 {

void AddPublishingComponents(ComponentFactory& factory, const Machine& machine, Localizer& lang,
                             PublishingSession session) {
  // The lambdas keep pointers to the caller's machine and localizer, plus their own copy of the
  // session. The session's functions are handed to each component, not called here.
  const Machine* m = &machine;
  Localizer* l = &lang;
  factory.AddBuiltin("Z5MClass.ClassDefineUpdate", [m, l, session] {
    return std::make_shared<ClassDefineUpdate>(*m, *l, session.UserName);
  });
  factory.AddBuiltin("Z5ClassDeploy.ClsDeploywizard", [m, l, session] {
    return std::make_shared<ClsDeploywizard>(*m, *l, session.PropsString, session.UserName);
  });
  factory.AddBuiltin("Z5MClass.ClassUpdate",
                     [m, session] { return std::make_shared<ClassUpdate>(*m, session.UserName); });
}

const std::vector<std::string>& PublishingProgIds() {
  static const std::vector<std::string> ids = {
      "Z5MClass.ClassDefineUpdate", "Z5ClassDeploy.ClsDeploywizard", "Z5MClass.ClassUpdate"};
  return ids;
}

}  // namespace z5
