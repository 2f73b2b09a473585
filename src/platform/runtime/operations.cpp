/*
 * Turns an operation's one optional argument into the type its target takes, and looks up
 * published operations and fields by name. The switches go by the variant's index, so their case
 * numbers must follow the order of OpArg's alternatives: 0 empty, 1 int, 2 float, 3 bool, 4
 * string. A kind without a case gives the empty value: 0, false or "".
 */
#include "platform/runtime/operations.hpp"

#include <cstdlib>

namespace vr {

std::string toString(const OpArg& a) {
    switch (a.index()) {
        case 1: return std::to_string(std::get<int>(a));
        case 2: return std::to_string(std::get<float>(a));
        case 3: return std::get<bool>(a) ? "true" : "false";
        case 4: return std::get<std::string>(a);
        default: return "";
    }
}

int argInt(const OpArg& a) {
    switch (a.index()) {
        case 1: return std::get<int>(a);
        // The cast cuts toward zero: 2.9f gives 2, -2.9f gives -2.
        case 2: return static_cast<int>(std::get<float>(a));
        case 3: return std::get<bool>(a) ? 1 : 0;
        default: return 0;
    }
}

float argFloat(const OpArg& a) {
    switch (a.index()) {
        case 1: return static_cast<float>(std::get<int>(a));
        case 2: return std::get<float>(a);
        case 3: return std::get<bool>(a) ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

bool argBool(const OpArg& a) {
    switch (a.index()) {
        case 1: return std::get<int>(a) != 0;
        case 2: return std::get<float>(a) != 0.0f;
        case 3: return std::get<bool>(a);
        case 4: return std::get<std::string>(a) == "true";
        default: return false;
    }
}

std::string argString(const OpArg& a) { return a.index() == 4 ? std::get<std::string>(a) : std::string(); }

// The first match wins; the pointer goes stale if operations is changed afterwards.
const OperationInfo* ClassInfo::find(std::string_view op) const {
    for (const auto& o : operations)
        if (o.name == op) return &o;
    return nullptr;
}

const FieldInfo* ClassInfo::findField(std::string_view field) const {
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

}  // namespace vr
