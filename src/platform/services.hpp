#pragma once
// Installs every platform service on a runtime, in the order their input
// phases must run: input before the UI that delivers its pointer events.
#include <memory>

#include "platform/runtime/runtime.hpp"

namespace vr {

void installServices(Runtime& rt);

// The runtime's service T that is also a System taking part in the frame,
// created and added on first use. T is built from the runtime and removes
// itself from the frame when destroyed.
template <class T>
T& systemService(Runtime& rt) {
    if (T* s = rt.service<T>()) return *s;
    auto s = std::make_shared<T>(rt);
    rt.setService(s);
    rt.addSystem(s.get());
    return *s;
}

}  // namespace vr
