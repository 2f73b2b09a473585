#include "platform/runtime/json_checks.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

namespace vr::json_checks {

nlohmann::json parse(std::string_view text, bool allowComments, std::vector<std::string>& repeated) {
    using json = nlohmann::json;
    struct Frame {
        bool object = false;
        std::set<std::string> keys;
        std::string path;  // of this object or array
        std::string last;  // the key being read
        int elements = 0;  // an array's elements so far
    };
    std::vector<Frame> frames;
    auto childPath = [&frames]() -> std::string {
        if (frames.empty()) return {};
        Frame& f = frames.back();
        if (f.object) return f.path + (f.path.empty() ? "" : ".") + f.last;
        return f.path + "[" + std::to_string(f.elements++) + "]";
    };
    auto cb = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start: {
                Frame f;
                f.object = event == json::parse_event_t::object_start;
                f.path = childPath();
                frames.push_back(std::move(f));
                break;
            }
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!frames.empty()) frames.pop_back();
                break;
            case json::parse_event_t::key:
                if (!frames.empty() && parsed.is_string()) {
                    Frame& f = frames.back();
                    f.last = parsed.get<std::string>();
                    if (!f.keys.insert(f.last).second) repeated.push_back(f.path + (f.path.empty() ? "" : ".") + f.last);
                }
                break;
            case json::parse_event_t::value:
                if (!frames.empty() && !frames.back().object) childPath();
                break;
        }
        return true;
    };
    return json::parse(text.begin(), text.end(), cb, true, allowComments);
}

std::string quoteHugeNumbers(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        char c = text[i];
        if (c == '"') {  // a string, escapes included
            size_t j = i + 1;
            while (j < n && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, n);
            out.append(text.substr(i, j - i));
            i = j;
        } else if (c == '/' && i + 1 < n && (text[i + 1] == '/' || text[i + 1] == '*')) {
            size_t j = text[i + 1] == '/' ? text.find('\n', i) : text.find("*/", i + 2);
            j = j == std::string_view::npos ? n : j + (text[i + 1] == '/' ? 0 : 2);
            out.append(text.substr(i, j - i));
            i = j;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t j = i + 1;
            while (j < n && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.' || text[j] == 'e' ||
                             text[j] == 'E' || text[j] == '+' || text[j] == '-'))
                ++j;
            std::string token(text.substr(i, j - i));
            errno = 0;
            double v = std::strtod(token.c_str(), nullptr);
            if (std::isinf(v) || (errno == ERANGE && std::fabs(v) > 1))
                out += "\"" + token + "\"";
            else
                out += token;
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace vr::json_checks
