#include "platform/runtime/json_checks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vr {
namespace {

using json = nlohmann::json;

// The document is the library's own reading of the text (the last of a
// repeated key kept); each repeat is named by its path, in the text's order.
TEST(JsonChecks, NamesEveryRepeatedKeyByItsPathAndKeepsTheLast) {
    struct Case {
        const char* text;
        std::vector<std::string> repeated;
    };
    const Case cases[] = {
        {R"({"a": 1, "b": [1, 2]})", {}},
        {R"({"a": 1, "a": 2, "a": 3})", {"a", "a"}},
        {R"({"a": {"b": 1, "b": 2}, "a": {"c": 3}})", {"a.b", "a"}},
        {R"({"objects": [{"x": 1}, {"z": 1, "z": 2}, 7, [{"k": 0, "k": 1}]]})", {"objects[1].z", "objects[3][0].k"}},
        {R"([{"a": 1}, [0, {"b": 1, "b": 2}]])", {"[1][1].b"}},
        {R"({"": {"q": 1, "q": 2}, "x.y": {"r": [], "r": {}}})", {"q", "x.y.r"}},
        {R"({"a": {"a": 1}, "b": {"a": 2}})", {}},
        {R"("just a string")", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> repeated;
        json doc = json_checks::parse(c.text, false, repeated);
        EXPECT_EQ(doc.dump(), json::parse(c.text).dump()) << c.text;
        EXPECT_EQ(repeated, c.repeated) << c.text;
    }
}

// Every kind of value reads as the library reads it, down to the number's
// type (a whole number, a negative one, a double) and its last bit, whether
// the text is plain or has escapes, other scripts, a byte-order mark or depth.
TEST(JsonChecks, ReadsEveryValueAsTheLibraryDoes) {
    std::string deep = std::string(100, '[') + "{\"a\": 1, \"a\": [2]}" + std::string(100, ']');
    const std::string texts[] = {
        R"({"n": [0, -0, 7, -7, 1.0, -0.0, 2.5e3, 1E-2, 0.1, 3.4028234663852886e38, 18446744073709551615]})",
        R"({"big": [18446744073709551616, -9223372036854775808, -9223372036854775809, 1e308, 5e-324, 1e-400]})",
        R"({"s": ["", "plain text", "tab\there", "\"quoted\"", "\u00e9t\u00e9", "cafÃ©"]})",
        R"({"t": true, "f": false, "z": null, "o": {}, "a": [], "w": [ 1 ,2 , { } ] })",
        "\xEF\xBB\xBF{\"bom\": 1}",
        " \r\n\t{\"x\":\n [1,\r\n2]}\t ",
        deep,
    };
    for (const std::string& t : texts) {
        std::vector<std::string> repeated;
        EXPECT_EQ(json_checks::parse(t, false, repeated).dump(), json::parse(t).dump()) << t;
    }
    std::vector<std::string> repeated;
    json_checks::parse(deep, false, repeated);
    std::string path;
    for (int i = 0; i < 100; ++i) path += "[0]";
    EXPECT_EQ(repeated, std::vector<std::string>{path + ".a"});
}

// Malformed text throws what the library throws, with its message.
TEST(JsonChecks, RefusesWhatTheLibraryRefusesWithItsMessage) {
    for (const char* text : {"{\"a\": }", "{\"a\": 1} x", "[1, 2", "{\"a\": 1e400}", "", "{\"a\": 1 /* c */}"}) {
        std::string ours, theirs;
        std::vector<std::string> repeated;
        try {
            json_checks::parse(text, false, repeated);
        } catch (const json::exception& e) {
            ours = e.what();
        }
        try {
            [[maybe_unused]] json doc = json::parse(text);
        } catch (const json::exception& e) {
            theirs = e.what();
        }
        EXPECT_FALSE(ours.empty()) << text;
        EXPECT_EQ(ours, theirs) << text;
    }
    std::vector<std::string> repeated;
    EXPECT_THROW(json_checks::parse("{\"a\": 1e400}", false, repeated), json::out_of_range);
    EXPECT_EQ(json_checks::parse("{\"a\": 1 /* c */} // end", true, repeated), json::parse(R"({"a": 1})"));
}

}  // namespace
}  // namespace vr
