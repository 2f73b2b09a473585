#pragma once
// Installs every platform service on a runtime, in the order their input
// phases must run: input before the UI that delivers its pointer events.
#include <memory>
#include <string>

#include "platform/runtime/runtime.hpp"

namespace vr {

// dataDir: the player's data folder, where services keep their files
// (analytics events); empty keeps them in memory (tests). Services that
// read deployment settings take Settings::current(), so load them first.
void installServices(Runtime& rt, const std::string& dataDir = {});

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
