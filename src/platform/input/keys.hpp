#pragma once
// Key codes of the keyboard and the emulated keys of the on-screen controls.
#include <optional>
#include <string_view>

namespace vr::input {

enum class Key {
    None,
    Space, Return, Escape, Backspace, Tab,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Count
};

// "Space", "RightShift", "LeftArrow" (or "Left"), "2" / "Alpha2", "N" (letters in either case).
std::optional<Key> parseKey(std::string_view name);
// The canonical name: "Space", "RightShift", "2", "N"...
std::string_view keyName(Key k);

}  // namespace vr::input
