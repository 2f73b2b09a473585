/*
 * Translates between key names and Key codes. Special keys are looked up in tables, while digits
 * and letters are computed from their position in the enum. Several spellings can parse to one
 * key, but keyName gives back a single one: "Enter" parses to Return, which is named "Return".
 */
#include "platform/input/keys.hpp"

#include <array>
#include <cctype>
#include <string>

namespace vr::input {
namespace {

struct Named {
    Key key;
    std::string_view name;
};

constexpr std::array kSpecial{
    Named{Key::Space, "Space"},           Named{Key::Return, "Return"},
    Named{Key::Escape, "Escape"},         Named{Key::Backspace, "Backspace"},
    Named{Key::Tab, "Tab"},               Named{Key::LeftShift, "LeftShift"},
    Named{Key::RightShift, "RightShift"}, Named{Key::LeftControl, "LeftControl"},
    Named{Key::RightControl, "RightControl"}, Named{Key::LeftAlt, "LeftAlt"},
    Named{Key::RightAlt, "RightAlt"},     Named{Key::LeftArrow, "LeftArrow"},
    Named{Key::RightArrow, "RightArrow"}, Named{Key::UpArrow, "UpArrow"},
    Named{Key::DownArrow, "DownArrow"},
};

// Read by parseKey alone, so these spellings are accepted but not returned by keyName.
constexpr std::array kAliases{
    Named{Key::LeftArrow, "Left"}, Named{Key::RightArrow, "Right"}, Named{Key::UpArrow, "Up"},
    Named{Key::DownArrow, "Down"}, Named{Key::Return, "Enter"},
};

constexpr std::array<std::string_view, 10> kDigits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr std::array<std::string_view, 26> kLetters{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                                    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};

}  // namespace

std::optional<Key> parseKey(std::string_view name) {
    for (const auto& n : kSpecial)
        if (n.name == name) return n.key;
    for (const auto& n : kAliases)
        if (n.name == name) return n.key;
    // "Alpha2" is cut down to "2" and handled as a digit below.
    if (name.size() == 6 && name.substr(0, 5) == "Alpha") name = name.substr(5);
    if (name.size() == 1) {
        char c = name[0];
        // Relies on Alpha0 to Alpha9 being consecutive in Key, as A to Z must be for the letters:
        // '7' lands 7 after Alpha0.
        if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Alpha0) + (c - '0'));
        // std::toupper is undefined for negative values other than EOF, hence the cast to unsigned
        // char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    }
    return std::nullopt;
}

std::string_view keyName(Key k) {
    for (const auto& n : kSpecial)
        if (n.key == k) return n.name;
    int i = static_cast<int>(k);
    if (k >= Key::Alpha0 && k <= Key::Alpha9) return kDigits[static_cast<size_t>(i - static_cast<int>(Key::Alpha0))];
    if (k >= Key::A && k <= Key::Z) return kLetters[static_cast<size_t>(i - static_cast<int>(Key::A))];
    // Key::None and Key::Count both end here.
    return "None";
}

}  // namespace vr::input
