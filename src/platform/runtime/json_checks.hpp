#pragma once
// Checks on JSON files from outside that the parser alone does not make:
// a key given twice in one object (the parser silently keeps the last) and
// numbers too large for a double (the parser refuses the whole file).
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vr::json_checks {

// Parses like nlohmann::json::parse (throwing its exceptions); every key
// that appears again in the same object is added to `repeated` as its
// dotted path ("adNetwork.fill"). The last value is the one kept.
nlohmann::json parse(std::string_view text, bool allowComments, std::vector<std::string>& repeated);

// The text with every number too large for a double (outside strings and
// comments) turned into a string of its digits, so a reader can name the
// key that holds it and keep every other one.
std::string quoteHugeNumbers(std::string_view text);

}  // namespace vr::json_checks
