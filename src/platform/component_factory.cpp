/*
 * Creates components by ProgID: an override set by an Override guard wins; otherwise the lookup's
 * registration picks the outside class's maker or a built-in maker found by upper-cased name.
 * Every failure, including a maker that returns null, throws error 429 naming the ProgID and the
 * reason.
 */
#include "platform/component_factory.h"

#include "platform/error.h"
#include "platform/text.h"

namespace z5 {

void ComponentFactory::AddBuiltin(const std::string& implementation, Maker maker) {
  builtins_[UCase(implementation)] = std::move(maker);
}

ObjectRef ComponentFactory::Create(const std::string& progId) const {
  auto failed = [&](const std::string& why) {
    return Z5Error(errnum::kCannotCreateObject, progId,
                   "ActiveX component can't create object: " + progId + " (" + why + ")");
  };
  // Override keys are upper case, so an override matches the ProgID in any case; a null maker
  // there counts as unregistered.
  if (auto it = overrides_.find(UCase(progId)); it != overrides_.end()) {
    if (!it->second) throw failed("not registered on this machine");
    ObjectRef object = it->second();
    if (!object) throw failed("the component could not be created");
    return object;
  }
  // Without a lookup, every ProgID not overridden is unregistered.
  std::optional<ClassRegistration> registration = lookup_ ? lookup_(progId) : std::nullopt;
  if (!registration) throw failed("not registered on this machine");
  const Maker* maker = &registration->OutsideMaker;
  // A built-in name is matched without regard to case, as AddBuiltin stores it upper-cased.
  if (!registration->IsOutside()) {
    auto it = builtins_.find(UCase(registration->Builtin));
    if (it == builtins_.end())
      throw failed("registered to \"" + registration->Builtin +
                   "\", which this program does not have");
    maker = &it->second;
  }
  ObjectRef object = (*maker)();
  if (!object) throw failed("the component could not be created");
  return object;
}

void ComponentFactory::ThrowUnsupported(const std::string& progId) {
  throw Z5Error(errnum::kObjectDoesNotSupport, progId,
                "Object doesn't support this property or method: " + progId);
}

ComponentFactory::Override::Override(ComponentFactory& factory, std::string progId, Maker maker)
    : factory_(factory), progId_(UCase(progId)) {
  // Remembers the override this guard hides, so nested guards on one ProgID restore it when
  // destroyed in reverse order.
  if (auto it = factory_.overrides_.find(progId_); it != factory_.overrides_.end())
    previous_ = it->second;
  factory_.overrides_[progId_] = std::move(maker);
}

ComponentFactory::Override::~Override() {
  if (previous_)
    factory_.overrides_[progId_] = *previous_;
  else
    factory_.overrides_.erase(progId_);
}

}  // namespace z5
