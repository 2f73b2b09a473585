#pragma once
// Floating-point std::from_chars and std::to_chars where the standard
// library has them; emscripten 3.1's libc++ has the integer ones only, and
// gets the same contract from the C library (cLocaleFromChars and
// cLocaleToChars, kept on every build so the tests hold them to the
// standard ones): the C locale, no leading space or '+', the shortest text
// that reads back as the same float.
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace vr {

template <typename T>
std::from_chars_result cLocaleFromChars(const char* first, const char* last, T& value) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n')
        return {first, std::errc::invalid_argument};
    std::string s(first, last);
    // strtof reads hexadecimal too; from_chars's general format stops at the 'x'.
    if (size_t x = s.find_first_of("xX"); x != std::string::npos) s.resize(x);
    char* end = nullptr;
    errno = 0;
    T v;
    if constexpr (std::is_same_v<T, float>) v = std::strtof(s.c_str(), &end);
    else v = std::strtod(s.c_str(), &end);
    if (end == s.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - s.c_str());
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc()};
}

inline std::to_chars_result cLocaleToChars(char* first, char* last, float value) {
    char buf[48];
    int n = 0;
    for (int digits = 1; digits <= 9; ++digits) {
        n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
    for (int i = 0; i < n; ++i) first[i] = buf[i];
    return {first + n, std::errc()};
}

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
inline std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return cLocaleFromChars(first, last, value);
}
inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return cLocaleFromChars(first, last, value);
}
inline std::to_chars_result toChars(char* first, char* last, float value) { return cLocaleToChars(first, last, value); }
#else
inline std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
inline std::to_chars_result toChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }
#endif

}  // namespace vr
