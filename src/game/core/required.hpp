#pragma once
// A behaviour an object must carry: its absence raises the runtime's error
// naming the object and what it lacks, like any missing reference.
#include "platform/runtime/object.hpp"

namespace vr::game {

template <class T>
T& required(SceneObject& obj, const char* what) {
    T* t = obj.get<T>();
    if (!t) raise(obj.name + " has no " + what);
    return *t;
}

}  // namespace vr::game
