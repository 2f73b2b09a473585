#pragma once
// Installs every platform service on a runtime, in the order their input
// phases must run: input before the UI that delivers its pointer events.
namespace vr {
class Runtime;
void installServices(Runtime& rt);
}  // namespace vr
