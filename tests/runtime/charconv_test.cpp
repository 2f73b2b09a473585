// The C-library stand-ins for floating-point from_chars/to_chars (what the
// browser build uses) against the standard library's own, on one table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/runtime/charconv.hpp"

namespace vr {
namespace {

// The standard library's result is the reference; error, characters consumed, value and sign are
// compared in turn, each only where the reference defines it.
template <typename T>
void expectSameRead(const char* text) {
    const char* end = text + std::strlen(text);
    T a = -7, b = -7;
    auto ra = std::from_chars(text, end, a);
    auto rb = cLocaleFromChars(text, end, b);
    EXPECT_EQ(rb.ec, ra.ec) << sizeof(T);
    if (ra.ec == std::errc::invalid_argument) return;
    EXPECT_EQ(rb.ptr - text, ra.ptr - text) << sizeof(T);
    // An overflow such as 1e39 as a float still consumes its text, so the end pointer was compared
    // above, but there is no value to compare.
    if (ra.ec != std::errc()) return;
    // NaN is unequal even to itself.
    if (std::isnan(a)) EXPECT_TRUE(std::isnan(b));
    else EXPECT_EQ(b, a) << sizeof(T);
    // Equality cannot tell -0 from 0.
    EXPECT_EQ(std::signbit(b), std::signbit(a));
}

TEST(CharconvTest, StandInReadsWhatTheStandardReads) {
    for (const char* text : {"0", "-0", "1", "-2.5", "0.1", "3.4028235e38", "1e39", "-1e39", "1e-50", "1.5e-45",
                             "12abc", "abc", "", "+1", " 1", ".5", "5.", "1e", "1e+", "inf", "-inf", "nan", "0x10",
                             "1,5", "7e2", "-.25e-1", "1e308", "1e309", "2.2250738585072014e-308"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        expectSameRead<float>(text);
        expectSameRead<double>(text);
    }
}

TEST(CharconvTest, StandInWritesTheShortestTextThatReadsBack) {
    for (float v : {0.0f, -0.0f, 1.0f, 0.1f, -2.5f, 1.0f / 3.0f, 123456.0f, 1e10f, 3.4028235e38f, 1.4e-45f, 16777216.0f,
                    0.3f, 100000.0f}) {
        SCOPED_TRACE(v);
        char a[64], b[64];
        auto ra = std::to_chars(a, a + sizeof a, v);
        auto rb = cLocaleToChars(b, b + sizeof b, v);
        ASSERT_EQ(rb.ec, std::errc());
        // to_chars writes no terminating zero, so the text is cut at the returned pointer.
        std::string sa(a, ra.ptr), sb(b, rb.ptr);
        EXPECT_EQ(std::strtof(sb.c_str(), nullptr), v);
        EXPECT_LE(sb.size(), sa.size() + 2) << sa << " against " << sb;  // %g spells exponents with two digits at least
    }
    // 0.125 needs more than two characters in any spelling, so the writer must report the lack of
    // room.
    char small[2];
    EXPECT_EQ(cLocaleToChars(small, small + sizeof small, 0.125f).ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace vr
