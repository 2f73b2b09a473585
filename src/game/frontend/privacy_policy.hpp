#pragma once
// The privacy-policy panel, shown and hidden by its buttons.
#include "platform/runtime/runtime.hpp"

namespace vr::game {

class PrivacyPolicy : public Behaviour {
    VR_CLASS(PrivacyPolicy)

    void OnEnablePolicy();
    void OnDisablePolicy();
};

}  // namespace vr::game
