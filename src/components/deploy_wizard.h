// The function-file component "Z5ClassDeploy.ClsDeploywizard": publishes a main-console function
// file (console_function_file.h) into the account set of the run's session.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/collection.h"
#include "platform/localizer.h"
#include "platform/machine.h"
#include "platform/variant.h"

namespace z5 {

class IClsDeploywizard {
 public:
  virtual ~IClsDeploywizard() = default;
  // Publishes the function file at `sourcePath` (a Windows path); notes what changed in
  // `dctIDChanged` (created when empty); always sets `messages` to a message list. True when
  // published, false (with messages that say what is wrong) for a file that cannot be.
  virtual Variant DeployToVXMain(std::string& sourcePath, std::shared_ptr<Collection>& dctIDChanged,
                                 ObjectRef& messages) = 0;
};

// The built-in component. Every function of a file is published in one transaction, or none is;
// each changed function is noted as "Function:" + its ID. `propsString` names the account set
// (the session's login properties string); a session without one is an error.
class ClsDeploywizard : public Object, public IClsDeploywizard {
 public:
  ClsDeploywizard(const Machine& machine, Localizer& lang, std::function<std::string()> propsString,
                  std::function<std::string()> userName)
      : machine_(machine),
        lang_(lang),
        propsString_(std::move(propsString)),
        userName_(std::move(userName)) {}

  Variant DeployToVXMain(std::string& sourcePath, std::shared_ptr<Collection>& dctIDChanged,
                         ObjectRef& messages) override;

 private:
  const Machine& machine_;
  Localizer& lang_;
  std::function<std::string()> propsString_;
  std::function<std::string()> userName_;
};

}  // namespace z5
