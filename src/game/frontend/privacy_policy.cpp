/*
 * Switches the object carrying this behaviour on or off, through two operations registered by name
 * for the buttons.
 */
#include "game/frontend/privacy_policy.hpp"

namespace vr::game {

void PrivacyPolicy::OnEnablePolicy() { object()->setActive(true); }
void PrivacyPolicy::OnDisablePolicy() { object()->setActive(false); }

VR_OPERATIONS(PrivacyPolicy) {
    ops.add("OnEnablePolicy", &PrivacyPolicy::OnEnablePolicy);
    ops.add("OnDisablePolicy", &PrivacyPolicy::OnDisablePolicy);
}

}  // namespace vr::game
