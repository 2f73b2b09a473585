/*
 * Rebuilds a JSON document from the library's parse events while watching for repeated keys, and
 * separately rewrites text so that oversized numbers survive parsing. The event handler keeps a
 * stack of open containers; a value goes to the end of the innermost array or into the member its
 * latest key named. The number rewrite works on raw text and shares no state with the parse, so it
 * has to run first to have any effect on it.
 */
#include "platform/runtime/json_checks.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace vr::json_checks {

namespace {

using json = nlohmann::json;

// Builds the document as the library's own reader does (the last of a
// repeated key wins), noting a repeat when the object already holds the key.
// Paths are spelled only for a repeat: most files have none.
class Reader {
public:
    Reader(json& root, std::vector<std::string>& repeated) : root_(root), repeated_(repeated) {}

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(json::number_integer_t v) { return put(v); }
    bool number_unsigned(json::number_unsigned_t v) { return put(v); }
    bool number_float(json::number_float_t v, const json::string_t&) { return put(v); }
    bool string(json::string_t& v) { return put(v); }
    bool binary(json::binary_t& v) { return put(std::move(v)); }
    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& k) {
        Open& o = open_.back();
        // try_emplace adds a null member or finds the existing one; either way element_ points at
        // it and the next value overwrites it, so the last one wins. For a second fill inside
        // adNetwork, path gives "adNetwork" and join gives "adNetwork.fill".
        auto [it, fresh] = o.value->get_ref<json::object_t&>().try_emplace(k);
        if (!fresh) repeated_.push_back(join(path(open_.size() - 1), it->first));
        o.key = &it->first;
        element_ = &it->second;
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        // Rethrown with its own type, so callers of parse can catch what json::parse would have
        // thrown.
        throw ex;
    }

private:
    // The pointers stay valid while a container is open: it is the newest item of its array, which
    // cannot grow until it closes, and object members do not move when others are added.
    struct Open {
        json* value;
        const std::string* key = nullptr;  // an object's member being read
    };

    static std::string join(std::string path, const std::string& key) {
        if (!path.empty()) path += '.';
        return path + key;
    }
    // The dotted path of open_[depth]: keys joined by dots, array places in brackets.
    std::string path(size_t depth) const {
        std::string p;
        for (size_t i = 0; i < depth; ++i) {
            // An open array already holds the item being read, so its place is size() - 1: the
            // second item of list reads as list[1].
            const Open& outer = open_[i];
            if (outer.value->is_object())
                p = join(std::move(p), *outer.key);
            else
                p += "[" + std::to_string(outer.value->size() - 1) + "]";
        }
        return p;
    }

    template <class V>
    json* place(V&& v) {
        if (open_.empty()) {
            root_ = json(std::forward<V>(v));
            return &root_;
        }
        json& outer = *open_.back().value;
        if (outer.is_array()) {
            auto& items = outer.get_ref<json::array_t&>();
            items.emplace_back(std::forward<V>(v));
            return &items.back();
        }
        *element_ = json(std::forward<V>(v));
        return element_;
    }
    template <class V>
    bool put(V&& v) {
        place(std::forward<V>(v));
        return true;
    }
    bool open(json::value_t t) {
        open_.push_back({place(t)});
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    json& root_;
    std::vector<std::string>& repeated_;
    std::vector<Open> open_;
    json* element_ = nullptr;
};

}  // namespace

nlohmann::json parse(std::string_view text, bool allowComments, std::vector<std::string>& repeated) {
    json root;
    Reader reader(root, repeated);
    // The true asks for strict parsing: content left over after the document is an error. The
    // result is not needed, since the handlers return true and errors throw.
    json::sax_parse(text.begin(), text.end(), &reader, json::input_format_t::json, true, allowComments);
    return root;
}

std::string quoteHugeNumbers(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        char c = text[i];
        if (c == '"') {  // a string, escapes included
            // A backslash skips two characters, so an escaped quote does not end the string. An
            // unterminated string can push j past the end; min brings it back.
            size_t j = i + 1;
            while (j < n && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, n);
            out.append(text.substr(i, j - i));
            i = j;
        } else if (c == '/' && i + 1 < n && (text[i + 1] == '/' || text[i + 1] == '*')) {
            size_t j = text[i + 1] == '/' ? text.find('\n', i) : text.find("*/", i + 2);
            // A line comment stops before its newline, a block comment after its closing mark; an
            // unclosed one runs to the end.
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
            // 1e400 becomes infinity and is quoted. A number too small, such as 1e-400, can also
            // set ERANGE but comes back near zero and is copied unchanged.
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
