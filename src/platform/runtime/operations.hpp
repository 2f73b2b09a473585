#pragma once
// Operations by name: every behaviour class publishes the operations that
// scenes, delayed calls and "run this operation" requests may call, each with
// at most one argument (int, float, bool or string). Next to them it may
// publish fields that scripts and tests read by name (the score, the time
// left): a member, a static, or a const member function returning one of
// the same types.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace vr {

class Behaviour;

using OpArg = std::variant<std::monostate, int, float, bool, std::string>;
std::string toString(const OpArg& a);

// Argument conversions are lenient between the numbers and bool; a string
// argument goes only to a string parameter.
int argInt(const OpArg& a);
float argFloat(const OpArg& a);
bool argBool(const OpArg& a);
std::string argString(const OpArg& a);

struct OperationInfo {
    std::string name;
    std::function<void(Behaviour&, const OpArg&)> call;
};

struct FieldInfo {
    std::string name;
    std::function<OpArg(const Behaviour&)> read;
};

struct ClassInfo {
    std::string name;
    std::vector<OperationInfo> operations;
    std::vector<FieldInfo> fields;
    const OperationInfo* find(std::string_view op) const;
    const FieldInfo* findField(std::string_view field) const;
};

// A published field's value as an operation argument: int, float, bool or string.
template <class V>
OpArg fieldValue(const V& v) {
    if constexpr (std::is_same_v<V, bool>) return v;
    else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) return static_cast<int>(v);
    else if constexpr (std::is_floating_point_v<V>) return static_cast<float>(v);
    else {
        static_assert(std::is_convertible_v<V, std::string>, "unsupported field type");
        return std::string(v);
    }
}

template <class T>
class OpBinder {
public:
    explicit OpBinder(ClassInfo& info) : info_(info) {}

    void add(std::string name, void (T::*fn)()) {
        info_.operations.push_back({std::move(name), [fn](Behaviour& b, const OpArg&) { (static_cast<T&>(b).*fn)(); }});
    }
    template <class A>
    void add(std::string name, void (T::*fn)(A)) {
        using D = std::decay_t<A>;
        info_.operations.push_back({std::move(name), [fn](Behaviour& b, const OpArg& a) {
                                        T& self = static_cast<T&>(b);
                                        if constexpr (std::is_same_v<D, int>) (self.*fn)(argInt(a));
                                        else if constexpr (std::is_same_v<D, float>) (self.*fn)(argFloat(a));
                                        else if constexpr (std::is_same_v<D, bool>) (self.*fn)(argBool(a));
                                        else {
                                            static_assert(std::is_same_v<D, std::string>, "unsupported argument type");
                                            (self.*fn)(argString(a));
                                        }
                                    }});
    }

    template <class V>
    void field(std::string name, V T::*member) {
        info_.fields.push_back({std::move(name), [member](const Behaviour& b) {
                                    return fieldValue(static_cast<const T&>(b).*member);
                                }});
    }
    template <class V>
    void field(std::string name, V (T::*getter)() const) {
        info_.fields.push_back({std::move(name), [getter](const Behaviour& b) {
                                    return fieldValue((static_cast<const T&>(b).*getter)());
                                }});
    }
    template <class V>
    void field(std::string name, V* staticField) {
        info_.fields.push_back({std::move(name), [staticField](const Behaviour&) { return fieldValue(*staticField); }});
    }

private:
    ClassInfo& info_;
};

template <class T>
ClassInfo makeClassInfo(const char* name, void (*bind)(OpBinder<T>&)) {
    ClassInfo info{name, {}, {}};
    OpBinder<T> binder(info);
    if (bind) bind(binder);
    return info;
}

}  // namespace vr

// Part of both class macros: which frame and touch hooks T leaves to Behaviour's default.
#define VR_DECLARED_HOOKS(T)                                                              \
    unsigned char hooksNotOverridden(const std::type_info& dynamicType) const override {  \
        return typeid(T) == dynamicType                                                   \
                   ? ::vr::Behaviour::hooksLeftAsDefault(                                 \
                         &T::onFrame, &T::onPhysicsStep, &T::onLateFrame, &T::onContactEnter,   \
                         &T::onContactStay, &T::onContactExit, &T::onTriggerEnter,            \
                         &T::onTriggerStay, &T::onTriggerExit)                                \
                   : 0;                                                                   \
    }

// In the class body: names the class for logs and publishes its operations.
#define VR_CLASS(T)                                                                       \
public:                                                                                   \
    static const ::vr::ClassInfo& staticClassInfo();                                      \
    const ::vr::ClassInfo& classInfo() const override { return staticClassInfo(); }       \
    VR_DECLARED_HOOKS(T)                                                                  \
                                                                                          \
public:

// In the .cpp, inside the class's namespace, followed by a body that binds
// the operations and fields:
//   VR_OPERATIONS(GameManager) { ops.add("Buttons", &GameManager::Buttons); ops.field("count", &GameManager::count); }
#define VR_OPERATIONS(T)                                                                  \
    static void vrBindOperations_##T(::vr::OpBinder<T>& ops);                             \
    const ::vr::ClassInfo& T::staticClassInfo() {                                         \
        static const ::vr::ClassInfo info = ::vr::makeClassInfo<T>(#T, vrBindOperations_##T); \
        return info;                                                                      \
    }                                                                                     \
    /* made at start-up, not at the first call later in play */                          \
    [[maybe_unused]] static const bool vrClassInfoMade_##T = (T::staticClassInfo(), true); \
    static void vrBindOperations_##T([[maybe_unused]] ::vr::OpBinder<T>& ops)

// In the class body of a behaviour whose fields can be copied as they stand
// when its object is cloned.
#define VR_CLONABLE(T)                                                                    \
public:                                                                                   \
    std::unique_ptr<::vr::Behaviour> cloneBehaviour() const override { return std::make_unique<T>(*this); } \
                                                                                          \
public:

// In the class body of a behaviour that publishes no operations.
#define VR_CLASS_NO_OPS(T)                                                                \
public:                                                                                   \
    const ::vr::ClassInfo& classInfo() const override {                                   \
        static const ::vr::ClassInfo info{#T, {}, {}};                                        \
        return info;                                                                      \
    }                                                                                     \
    VR_DECLARED_HOOKS(T)                                                                  \
                                                                                          \
public:
