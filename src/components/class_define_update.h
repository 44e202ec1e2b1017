// The metadata component "Z5MClass.ClassDefineUpdate": publishes one metadata file (the keyed
// collection loaded from it) into the account set.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/collection.h"
#include "platform/localizer.h"
#include "platform/machine.h"
#include "platform/variant.h"

namespace z5 {

class IClassDefineUpdate {
 public:
  virtual ~IClassDefineUpdate() = default;
  // Publishes `metadata` into the account set named by `connection`; notes what changed in
  // `dctIDChanged` (created when empty); always sets `messages` to a message list. True when
  // published, false (with messages that say what is wrong) for metadata that cannot be.
  virtual Variant IssueMetadata(std::string& connection, Collection& metadata,
                                std::shared_ptr<Collection>& dctIDChanged, ObjectRef& messages) = 0;
};

// The built-in component: "ClassID" is required (letters, digits, "_", "." and "-", at most 64),
// "Caption" is an optional text and "Version" an optional whole number from 0; the whole metadata
// is kept as JSON in table z5_class_metadata. The changed identifier is "Class:" + ClassID.
class ClassDefineUpdate : public Object, public IClassDefineUpdate {
 public:
  ClassDefineUpdate(const Machine& machine, Localizer& lang, std::function<std::string()> userName)
      : machine_(machine), lang_(lang), userName_(std::move(userName)) {}

  Variant IssueMetadata(std::string& connection, Collection& metadata,
                        std::shared_ptr<Collection>& dctIDChanged, ObjectRef& messages) override;

 private:
  const Machine& machine_;
  Localizer& lang_;
  std::function<std::string()> userName_;
};

// The collection as a JSON object, its entries in their order (nested collections as objects,
// text arrays as arrays, dates as their general text).
std::string CollectionToJson(const Collection& collection);

}  // namespace z5
