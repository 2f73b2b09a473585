#pragma once
// Listener lists of UI controls (click, value changed, pointer entries).
// Listeners are code callbacks or scene wiring to an operation by name on a
// scene object, with at most one argument.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/handle.hpp"
#include "platform/runtime/operations.hpp"

namespace vr {
class SceneObject;
class Behaviour;
}

namespace vr::ui {

class UiEventBase {
public:
    // Scene wiring: runs `operation` on `target` with the fixed argument.
    uint64_t addOperation(SceneObject* target, std::string operation, OpArg arg = {});
    // Scene wiring that passes the event's own value (a slider's value).
    uint64_t addDynamicOperation(SceneObject* target, std::string operation);
    void removeListener(uint64_t id);
    // Removes every listener, code and scene wiring alike.
    void removeAllListeners();
    int listenerCount() const;

protected:
    struct Entry {
        uint64_t id;
        std::function<void(const OpArg&)> fn;  // code listener
        Ref<SceneObject> target;               // scene wiring
        std::string operation;
        OpArg arg;
        bool dynamic = false;
    };
    uint64_t push(Entry e);
    // Calls every listener present when the call starts, each in a guard
    // named after `owner` and `what` ("Play/Button.onClick: ...").
    void fire(Behaviour* owner, const char* what, const OpArg& value);

    // Shared and never changed once made: a call holds the listeners present
    // at its start without copying them (a tap on a control takes nothing
    // from the heap), and one removed meanwhile lives until the call is done.
    std::vector<std::shared_ptr<const Entry>> entries_;
    uint64_t next_ = 0;
};

template <class... A>
class UiEvent;

template <>
class UiEvent<> : public UiEventBase {
public:
    uint64_t addListener(std::function<void()> fn) {
        return push({0, [f = std::move(fn)](const OpArg&) { f(); }, {}, {}, {}, false});
    }
    void invoke(Behaviour* owner, const char* what) { fire(owner, what, {}); }
};

template <>
class UiEvent<float> : public UiEventBase {
public:
    uint64_t addListener(std::function<void(float)> fn) {
        return push({0, [f = std::move(fn)](const OpArg& a) { f(argFloat(a)); }, {}, {}, {}, false});
    }
    void invoke(Behaviour* owner, const char* what, float v) { fire(owner, what, OpArg(v)); }
};

}  // namespace vr::ui
