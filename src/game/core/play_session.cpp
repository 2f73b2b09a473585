/*
 * Answers what the player chose by asking the Progress store again on each call, so a result
 * reflects the store at that moment and nothing here has to be refreshed when the menu writes a
 * new choice.
 */
#include "game/core/play_session.hpp"

#include "game/core/keys.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::game {

PlayFamily familyOf(const std::string& modeName) {
    if (modeName.find(keys::ModeLevels) != std::string::npos) return PlayFamily::Levels;
    if (modeName.find(keys::ModeEndless) != std::string::npos) return PlayFamily::Endless;
    return PlayFamily::Other;
}

PlaySession PlaySession::read(int levelDefault) {
    const ProgressStore& store = ProgressStore::instance();
    PlaySession s;
    s.modeName = store.getString(keys::Mode);
    s.family = familyOf(s.modeName);
    s.level = store.getInt(keys::Levels, levelDefault);
    return s;
}

PlayFamily storedFamily() {
    // Asked at every pickup: the mode's name read into a buffer kept for it.
    static std::string mode;
    // The static buffer is shared by every call, so calls must not overlap on different threads.
    ProgressStore::instance().getString(keys::Mode, mode);
    return familyOf(mode);
}

int storedLevel() { return ProgressStore::instance().getInt(keys::Levels); }

}  // namespace vr::game
