#pragma once
// Self-registration from static initialisers: scene builders, fixture scenes
// and scenario-runner commands add themselves to a list in their own file.
// The core library is linked whole, so none of them is dropped.
#include <vector>

namespace vr {

template <class T>
class Registry {
public:
    static std::vector<T>& items() {
        static std::vector<T> v;
        return v;
    }
    static bool add(T item) {
        items().push_back(std::move(item));
        return true;
    }
};

}  // namespace vr

#define VR_REGISTRY_CAT2(a, b) a##b
#define VR_REGISTRY_CAT(a, b) VR_REGISTRY_CAT2(a, b)
// At namespace scope in a .cpp:  VR_REGISTER(Registry<FixtureScene>, FixtureScene{"name", build});
#define VR_REGISTER(REG, ...) \
    static const bool VR_REGISTRY_CAT(vr_registered_, __LINE__) = REG::add(__VA_ARGS__)
