/*
 * Polls the Progress store as each frame ends and puts up one system notice at the first failed
 * write seen.
 */
#include "platform/store/save_notice.hpp"

#include "platform/device/device.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"

namespace vr {

SaveNotice& SaveNotice::of(Runtime& rt) { return systemService<SaveNotice>(rt); }

SaveNotice::SaveNotice(Runtime& rt) : rt_(rt) {}
SaveNotice::~SaveNotice() { rt_.removeSystem(this); }

void SaveNotice::endFrame() {
    if (shown_ || !ProgressStore::instance().writeFailed()) return;
    // Never cleared here, so a write that fails again after recovering brings no second notice.
    shown_ = true;
    device::Device::of(rt_).showNotice(kText);
}

}  // namespace vr
