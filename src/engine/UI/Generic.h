#pragma once

// Generic values and callbacks: small owning handles over a polymorphic object
// that yields an R when called with an A. Widgets and configuration entries
// keep them for everything that is re-read every frame (a constant, a live
// view of a variable owned elsewhere) and for callbacks (a member function of
// a handler object, a free function). Copying a handle clones its object, so
// two handles never share one.

#include <Vex/AutoPtr.h>

#include <type_traits>
#include <utility>

namespace Vex {

// Two things at once, as a rule the widget that fired and the event's datum.
template <class A, class B>
struct Tuple2 {
  A a;
  B b;
};

// How Call receives its argument: class types by const reference.
template <class A>
struct GenericArgument {
  typedef typename std::conditional<std::is_class<A>::value, const A&, A>::type Type;
};

// The evaluable object behind a Generic. A may be void (a getter, called
// without argument) and R may be void (a callback). Immutable once built.
template <class R, class A = void>
class GenericType {
public:
  virtual ~GenericType() {}
  // A new heap copy of the same kind holding copies of the same members.
  virtual GenericType* Clone() const = 0;
  virtual R Call(typename GenericArgument<A>::Type argument) const = 0;
};

template <class R>
class GenericType<R, void> {
public:
  virtual ~GenericType() {}
  virtual GenericType* Clone() const = 0;
  virtual R Call() const = 0;
};

namespace GenericDetail {

// Keeps a template parameter out of deduction.
template <class T>
struct Identity {
  typedef T Type;
};

// The function types the kinds hold, with and without an argument.
template <class R, class A>
struct Signatures {
  template <class T>
  using Member = R (T::*)(A);
  template <class T>
  using ConstMember = R (T::*)(A) const;
  template <class T, class B>
  using Member1 = R (T::*)(A, const B&);
  using Free = R (*)(A);
  template <class B>
  using Free1 = R (*)(A, const B&);
};

template <class R>
struct Signatures<R, void> {
  template <class T>
  using Member = R (T::*)();
  template <class T>
  using ConstMember = R (T::*)() const;
  template <class T, class B>
  using Member1 = R (T::*)(const B&);
  using Free = R (*)();
  template <class B>
  using Free1 = R (*)(const B&);
};

// Implements Clone and Call of a kind, which provides Invoke(arguments...).
template <class Kind, class R, class A>
class Implements : public GenericType<R, A> {
public:
  GenericType<R, A>* Clone() const override { return new Kind(static_cast<const Kind&>(*this)); }
  R Call(typename GenericArgument<A>::Type argument) const override {
    return static_cast<const Kind*>(this)->Invoke(argument);
  }
};

template <class Kind, class R>
class Implements<Kind, R, void> : public GenericType<R, void> {
public:
  GenericType<R, void>* Clone() const override { return new Kind(static_cast<const Kind&>(*this)); }
  R Call() const override { return static_cast<const Kind*>(this)->Invoke(); }
};

// A value that a Generic<R, A> wraps as a constant: convertible to R, and
// neither a function nor a pointer to something that is not an R.
template <class V, class R>
struct IsValueFor {
  static const bool value = !std::is_void<R>::value && !std::is_function<V>::value &&
                            (!std::is_pointer<V>::value || std::is_pointer<R>::value) &&
                            std::is_convertible<const V&, R>::value;
};

} // namespace GenericDetail

// A constant; the argument is ignored.
template <class R, class A = void>
class ValueGeneric : public GenericDetail::Implements<ValueGeneric<R, A>, R, A> {
public:
  explicit ValueGeneric(const R& value_) : value(value_) {}
  template <class... Arguments>
  R Invoke(const Arguments&...) const {
    return value;
  }

private:
  R value;
};

// A live view of a variable that lives elsewhere, read at every call.
template <class T>
class ValuePointerGeneric : public GenericDetail::Implements<ValuePointerGeneric<T>, T, void> {
public:
  explicit ValuePointerGeneric(const T* pointer_) : pointer(pointer_) {}
  T Invoke() const { return *pointer; }

private:
  const T* pointer;
};

// A member function called on an object that the generic does not own.
template <class T, class R, class A = void>
class MemberFnGeneric : public GenericDetail::Implements<MemberFnGeneric<T, R, A>, R, A> {
public:
  typedef typename GenericDetail::Signatures<R, A>::template Member<T> Function;
  MemberFnGeneric(T* object_, Function function_) : object(object_), function(function_) {}
  template <class... Arguments>
  R Invoke(Arguments&&... arguments) const {
    return (object->*function)(std::forward<Arguments>(arguments)...);
  }

private:
  T* object;
  Function function;
};

template <class T, class R, class A = void>
class ConstMemberFnGeneric : public GenericDetail::Implements<ConstMemberFnGeneric<T, R, A>, R, A> {
public:
  typedef typename GenericDetail::Signatures<R, A>::template ConstMember<T> Function;
  ConstMemberFnGeneric(const T* object_, Function function_) : object(object_), function(function_) {}
  template <class... Arguments>
  R Invoke(Arguments&&... arguments) const {
    return (object->*function)(std::forward<Arguments>(arguments)...);
  }

private:
  const T* object;
  Function function;
};

// A member function called with the argument and a bound value, which every
// clone copies.
template <class T, class R, class A, class B>
class MemberFn1ArgGeneric : public GenericDetail::Implements<MemberFn1ArgGeneric<T, R, A, B>, R, A> {
public:
  typedef typename GenericDetail::Signatures<R, A>::template Member1<T, B> Function;
  MemberFn1ArgGeneric(T* object_, Function function_, const B& bound_)
      : object(object_), function(function_), bound(bound_) {}
  template <class... Arguments>
  R Invoke(Arguments&&... arguments) const {
    return (object->*function)(std::forward<Arguments>(arguments)..., bound);
  }

private:
  T* object;
  Function function;
  B bound;
};

template <class R, class A = void>
class FreeFnGeneric : public GenericDetail::Implements<FreeFnGeneric<R, A>, R, A> {
public:
  typedef typename GenericDetail::Signatures<R, A>::Free Function;
  explicit FreeFnGeneric(Function function_) : function(function_) {}
  template <class... Arguments>
  R Invoke(Arguments&&... arguments) const {
    return function(std::forward<Arguments>(arguments)...);
  }

private:
  Function function;
};

// A free function called with the argument and a bound value; a bound
// container is deep-copied by every clone and freed with it.
template <class R, class A, class B>
class FreeFn1ArgGeneric : public GenericDetail::Implements<FreeFn1ArgGeneric<R, A, B>, R, A> {
public:
  typedef typename GenericDetail::Signatures<R, A>::template Free1<B> Function;
  FreeFn1ArgGeneric(Function function_, const B& bound_) : function(function_), bound(bound_) {}
  template <class... Arguments>
  R Invoke(Arguments&&... arguments) const {
    return function(std::forward<Arguments>(arguments)..., bound);
  }

private:
  Function function;
  B bound;
};

// The handle: one owning pointer to a GenericType, or none. Calling an empty
// handle stops the program with "Attempt to access null autopointer".
//
//   Generic<float> constant(0.5f);                     ValueGeneric
//   Generic<float> live(&volume);                      ValuePointerGeneric
//   Generic<void, UIWidget*> onDelete(handler, &Handler::Deleted);
//   Generic<void, UIWidget*> bound(handler, &Handler::Picked, index);
//   Generic<bool> occluder(&AlwaysTrue);               FreeFnGeneric
//   Generic<void, UIWidget*> free(&Select, widgets);   FreeFn1ArgGeneric
template <class R, class A = void>
class Generic {
public:
  typedef GenericType<R, A> Type;

  Generic() {}
  // Takes ownership of a newly allocated object.
  explicit Generic(Type* object_) : object(object_) {}

  // A constant.
  template <class V, typename std::enable_if<GenericDetail::IsValueFor<V, R>::value, int>::type = 0>
  Generic(const V& value) : object(new ValueGeneric<R, A>(value)) {}

  // A live view of a variable, which must outlive the handle.
  template <class T, typename std::enable_if<std::is_void<A>::value && std::is_same<T, R>::value, int>::type = 0>
  Generic(const T* variable) : object(new ValuePointerGeneric<T>(variable)) {}

  // A member function on an object, which must outlive the handle.
  template <class T>
  Generic(typename GenericDetail::Identity<T>::Type* target,
          typename GenericDetail::Signatures<R, A>::template Member<T> function)
      : object(new MemberFnGeneric<T, R, A>(target, function)) {}
  template <class T>
  Generic(const typename GenericDetail::Identity<T>::Type* target,
          typename GenericDetail::Signatures<R, A>::template ConstMember<T> function)
      : object(new ConstMemberFnGeneric<T, R, A>(target, function)) {}
  // The same with a bound value passed after the argument.
  template <class T, class B>
  Generic(typename GenericDetail::Identity<T>::Type* target,
          typename GenericDetail::Signatures<R, A>::template Member1<T, B> function,
          const typename GenericDetail::Identity<B>::Type& bound)
      : object(new MemberFn1ArgGeneric<T, R, A, B>(target, function, bound)) {}

  // A free function, and a free function with a bound value.
  Generic(typename GenericDetail::Signatures<R, A>::Free function) : object(new FreeFnGeneric<R, A>(function)) {}
  template <class B>
  Generic(typename GenericDetail::Signatures<R, A>::template Free1<B> function,
          const typename GenericDetail::Identity<B>::Type& bound)
      : object(new FreeFn1ArgGeneric<R, A, B>(function, bound)) {}

  Generic(const Generic& other) : object(other.CloneObject()) {}
  Generic(Generic&& other) noexcept : object(other.object.Release()) {}
  Generic& operator=(const Generic& other) {
    if (this == &other) return *this;
    object = other.CloneObject();
    return *this;
  }
  Generic& operator=(Generic&& other) noexcept {
    if (this != &other) object = other.object.Release();
    return *this;
  }

  // Evaluates: no argument when A is void, else the argument.
  template <class... Arguments>
  R operator()(Arguments&&... arguments) const {
    return object->Call(std::forward<Arguments>(arguments)...);
  }

  bool IsEmpty() const { return object.Get() == nullptr; }
  explicit operator bool() const { return !IsEmpty(); }
  // The object, or null; owned by the handle.
  const Type* GetObject() const { return object.Get(); }

private:
  Type* CloneObject() const { return object.Get() ? object.Get()->Clone() : nullptr; }

  AutoPtr<Type> object;
};

// The base of the handler objects that member-function generics point to. A
// widget keeps its handlers in a singly linked list through `next` and
// deletes them, front to back, when it is destroyed.
class Managed {
public:
  Managed() : next(nullptr) {}
  virtual ~Managed() {}

  Managed* next;

private:
  Managed(const Managed&) = delete;
  Managed& operator=(const Managed&) = delete;
};

} // namespace Vex

// The user-interface toolkit lives in the global namespace and names these
// types unqualified.
using Vex::ConstMemberFnGeneric;
using Vex::FreeFn1ArgGeneric;
using Vex::FreeFnGeneric;
using Vex::Generic;
using Vex::GenericType;
using Vex::Managed;
using Vex::MemberFn1ArgGeneric;
using Vex::MemberFnGeneric;
using Vex::Tuple2;
using Vex::ValueGeneric;
using Vex::ValuePointerGeneric;
