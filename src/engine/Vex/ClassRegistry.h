#pragma once

// Class registries of the polymorphic bases that are stored through pointers.
//
// A stored object of a polymorphic base carries a class id: the index of its
// class in the base's registry. The ids are part of the file format, so every
// concrete class names its id explicitly and the id never depends on the order
// in which static initialisers of different files run.
//
// A base derives from RegisteredBase<Base> and declares the two virtuals
//   virtual uint GetSerializationID() const = 0;
//   virtual void OnSerialize(Serializer& serializer) = 0;
// Each concrete class declares VEX_SERIALIZABLE_CLASS() in its body and is
// registered with one line in its source file, inside its namespace:
//   VEX_REGISTER_CLASS(Location, LocationFile, 0);
// Serialize(Base&, Serializer&) and CreateNew(Base*, Serializer&) then work for
// the base (Serializer.h), and so does the pointer form for Base* and
// AutoPtr<Base>.
//
// Put the registration in a source file that every program storing the class
// links anyway (the one with the class's members or the base's own code): a
// static library leaves out object files that nothing refers to, and their
// registrations with them.

#include <Vex/Assert.h>
#include <Vex/Types.h>

#include <vector>

namespace Vex {

class Serializer;

// The process-wide list of factories of one base, created on first use so
// that registrations work in any order of translation units. Filled during
// static initialisation, only read afterwards.
template <class Base>
class ClassRegistry {
public:
  typedef Base* (*Factory)();

  // Puts the factory at the given id. Two classes under one id are a
  // programming error and end the process.
  static uint Register(Factory factory, uint id) {
    std::vector<Factory>& factories = Factories();
    if (factories.size() <= id) factories.resize(static_cast<std::size_t>(id) + 1, nullptr);
    if (factories[id] != nullptr)
      VEX_ASSERT_FAILURE("src/engine/Vex/ClassRegistry", 43, "!\"Two classes registered under one serialization id\"");
    factories[id] = factory;
    return id;
  }

  // Appends the factory after every id in use and returns its index. The
  // index then depends on registration order: stored classes use Register.
  static uint Append(Factory factory) { return Register(factory, static_cast<uint>(Factories().size())); }

  // A new object of the class registered under id, or null if none is.
  static Base* Create(uint id) {
    const std::vector<Factory>& factories = Factories();
    if (id >= factories.size() || factories[id] == nullptr) return nullptr;
    return factories[id]();
  }

  static bool IsRegistered(uint id) {
    const std::vector<Factory>& factories = Factories();
    return id < factories.size() && factories[id] != nullptr;
  }

  // One past the highest id in use.
  static uint GetCount() { return static_cast<uint>(Factories().size()); }

  template <class Class>
  static Base* Make() {
    return new Class();
  }

private:
  static std::vector<Factory>& Factories() {
    static std::vector<Factory> factories;
    return factories;
  }
};

// The static side of a polymorphic base: its registry.
template <class Base>
class RegisteredBase {
public:
  typedef Base* (*Factory)();
  typedef Base RegistryBase;

  static uint RegisterClass(Factory factory, uint id) { return ClassRegistry<Base>::Register(factory, id); }
  static uint RegisterClass(Factory factory) { return ClassRegistry<Base>::Append(factory); }
  static Base* CreateClass(uint id) { return ClassRegistry<Base>::Create(id); }

protected:
  RegisteredBase() = default;
  ~RegisteredBase() = default;
};

} // namespace Vex

// In the body of a concrete class: its id and the virtual that returns it.
#define VEX_SERIALIZABLE_CLASS() \
  static const ::Vex::uint kSerializationID; \
  ::Vex::uint GetSerializationID() const override

#define VEX_REGISTRY_JOIN2(a, b) a##b
#define VEX_REGISTRY_JOIN(a, b) VEX_REGISTRY_JOIN2(a, b)

// In the source file of a concrete class, in its namespace: fixes its id and
// registers its factory with the base.
#define VEX_REGISTER_CLASS(Base, Class, id) \
  const ::Vex::uint Class::kSerializationID = (id); \
  ::Vex::uint Class::GetSerializationID() const { return kSerializationID; } \
  [[maybe_unused]] static const ::Vex::uint VEX_REGISTRY_JOIN(vexRegisteredClass, __LINE__) = \
      Base::RegisterClass(&::Vex::ClassRegistry<Base>::template Make<Class>, (id))
