// Creates the platform's outside components by class name (ProgID). A name is created only when
// the machine's registry has it under HKEY_LOCAL_MACHINE\SOFTWARE\Classes\<ProgID>, either naming
// a built-in implementation there or registering an outside class (a COM class on Windows);
// anything else fails with error 429, as an unregistered component fails on the platform. Tests
// replace a component for the life of a guard object.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/variant.h"

namespace z5 {

using ComponentMaker = std::function<ObjectRef()>;

// What a ProgID is registered as: a built-in implementation, by its name, or an outside class,
// created by its maker.
struct ClassRegistration {
  ClassRegistration(std::string builtin) : Builtin(std::move(builtin)) {}
  ClassRegistration(const char* builtin) : Builtin(builtin) {}
  static ClassRegistration Outside(ComponentMaker maker) {
    ClassRegistration registration("");
    registration.OutsideMaker = std::move(maker);
    return registration;
  }
  bool IsOutside() const { return static_cast<bool>(OutsideMaker); }
  bool operator==(const std::string& builtin) const { return !IsOutside() && Builtin == builtin; }

  std::string Builtin;
  ComponentMaker OutsideMaker;
};

class ComponentFactory {
 public:
  using Maker = ComponentMaker;
  // Answers what a ProgID is registered as, or nothing when it is not registered on the machine.
  using ClassLookup = std::function<std::optional<ClassRegistration>(const std::string& progId)>;

  explicit ComponentFactory(ClassLookup lookup = nullptr) : lookup_(std::move(lookup)) {}

  void SetLookup(ClassLookup lookup) { lookup_ = std::move(lookup); }
  // Makes a built-in implementation available under its implementation name.
  void AddBuiltin(const std::string& implementation, Maker maker);

  // Creates the component registered as `progId`; throws Z5Error 429 ("ActiveX component can't
  // create object: <ProgID> ...") when it is not registered, its implementation is unknown or its
  // outside class cannot be created.
  ObjectRef Create(const std::string& progId) const;

  // Creates and casts to the interface that the caller uses; throws Z5Error 438 when the component
  // does not have it.
  template <typename T>
  std::shared_ptr<T> CreateAs(const std::string& progId) const {
    ObjectRef object = Create(progId);
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed) ThrowUnsupported(progId);
    return typed;
  }

  // A test hook: while the guard lives, `progId` creates what `maker` makes (a null maker makes the
  // ProgID unregistered); the previous state comes back when the guard goes out of scope.
  class Override {
   public:
    Override(ComponentFactory& factory, std::string progId, Maker maker);
    ~Override();
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

   private:
    ComponentFactory& factory_;
    std::string progId_;
    std::optional<Maker> previous_;
  };

 private:
  [[noreturn]] static void ThrowUnsupported(const std::string& progId);
  ClassLookup lookup_;
  std::map<std::string, Maker> builtins_;
  std::map<std::string, Maker> overrides_;  // keyed by upper-case ProgID
};

}  // namespace z5
