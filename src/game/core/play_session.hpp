#pragma once
// What the player chose in the menu, read back from the Progress store in one
// place: the play family (from the "Mode" key, the name of the family button
// pressed) and the level to play (the "Levels" key). The store stays the
// source of truth; a session is a snapshot, cheap to read again.
#include <string>

namespace vr::game {

enum class PlayFamily { Levels, Endless, Other };

struct PlaySession {
    PlayFamily family = PlayFamily::Other;
    std::string modeName;  // the stored "Mode" text as it stands (analytics report it)
    int level = 0;         // the stored level; the default given to read() when absent

    // The stored choice. `levelDefault` is the level when none is stored.
    static PlaySession read(int levelDefault = 0);

    bool levels() const { return family == PlayFamily::Levels; }
    bool endless() const { return family == PlayFamily::Endless; }
};

// The family a "Mode" text names: "Levels" anywhere in it wins, then
// "Endless" (both case-sensitive); anything else is neither.
PlayFamily familyOf(const std::string& modeName);

// Shorthands for code that needs only one fact of the stored choice.
PlayFamily storedFamily();
int storedLevel();

}  // namespace vr::game
