#pragma once
// Every Progress store key the game reads or writes, with its default, so a
// key is spelled once. Keys with a number are a prefix plus the decimal index
// (no leading zeros): indexed(CycleIsUnlock, 3) is "CycleIsUnlock3".
#include <array>
#include <string>
#include <string_view>

namespace vr::keys {

// ---- play family, level and unlocking
// string: the name of the family button pressed in the main menu; readers
// look for ModeLevels first, then ModeEndless, as case-sensitive substrings.
inline constexpr std::string_view Mode = "Mode";
inline constexpr std::string_view ModeLevels = "Levels";
inline constexpr std::string_view ModeEndless = "Endless";
inline constexpr std::string_view Levels = "Levels";              // int, level to play, from 1
inline constexpr std::string_view Unlocklevels = "Unlocklevels";  // int, levels unlocked beyond level 1

// ---- coins
inline constexpr std::string_view Score = "Score";  // int, the coin balance

// ---- riders and bicycles (owned is tested by presence only)
inline constexpr int CharacterCount = 5;  // rider indices 0..4
inline constexpr int CycleCount = 5;      // bicycle indices 0..4
inline constexpr std::string_view CharacterIsUnlock = "CharacterIsUnlock";  // + n, presence
inline constexpr std::string_view CharacterUnlockedValue = "Unlocked";
inline constexpr std::string_view CycleIsUnlock = "CycleIsUnlock";  // + n, presence
inline constexpr std::string_view CycleUnlockedValue = "Unlock";
inline constexpr std::string_view CurrentSelectedCharacter = "CurrentSelectedCharacter";  // int
inline constexpr std::string_view CurrentSelectedCycle = "CurrentSelectedCycle";          // int

// ---- steering choice and tutorials
inline constexpr std::string_view Handle = "handle";            // int, 1: button steering chosen
inline constexpr std::string_view Tilt = "tilt";                // int, 1: tilt steering chosen
inline constexpr std::string_view Check = "check";              // int, 1: a choice confirmed this foreground
inline constexpr std::string_view ControlMode = "ControlMode";  // int, 1 tilt / 0 buttons; never read
inline constexpr std::string_view Initial1 = "initial1";        // int 1, presence: button tutorial shown
inline constexpr std::string_view Initial2 = "initial2";        // int 1, presence: tilt tutorial shown
inline constexpr int TutorialShownValue = 1;
inline constexpr std::string_view TutorialRewardComplete = "TutorialRewardComplete";  // int
inline constexpr int TutorialRewardCompleteDefault = 0;

// ---- other settings and records
inline constexpr std::string_view Rate = "Rate";    // int, 1: went to the store page to rate
inline constexpr std::string_view Audio = "audio";  // int, 1 sound on / 0 off
inline constexpr int AudioDefault = 1;
inline constexpr std::string_view BestScoreOneWay = "bestScoreOneWay";
inline constexpr std::string_view BestScoreTwoWay = "bestScoreTwoWay";
inline constexpr std::string_view BestScoreTimeAttack = "bestScoreTimeAttack";
inline constexpr std::string_view BestScoreBomb = "bestScoreBomb";
// By endless mode number: OneWay 0, TwoWay 1, TimeAttack 2, Bomb 3.
inline constexpr std::array<std::string_view, 4> BestScoreByMode = {BestScoreOneWay, BestScoreTwoWay,
                                                                    BestScoreTimeAttack, BestScoreBomb};
inline constexpr std::string_view LastRewardedBike = "LastRewardedBike";  // int, never read

// ---- our own
inline constexpr std::string_view Ghost = "ghost";  // int, 1: the best run rides along / 0: it does not
inline constexpr int GhostDefault = 1;

// The key of item `index` under `prefix`.
inline std::string indexed(std::string_view prefix, int index) {
    std::string key(prefix);
    key += std::to_string(index);
    return key;
}

}  // namespace vr::keys
