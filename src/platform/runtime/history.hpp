#pragma once
// What services keep of what happened, for tests and scripts (log lines,
// analytics events, pointer deliveries, sounds played, triggers fired), keeps
// its recent entries only, so a long session does not grow: at `limit`
// entries the older half goes.
#include <cstddef>
#include <utility>
#include <vector>

namespace vr {

template <class T>
void appendToHistory(std::vector<T>& history, T entry, size_t limit) {
    if (history.capacity() < limit) history.reserve(limit);  // once: it never grows again
    if (history.size() >= limit)
        history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(limit / 2));
    history.push_back(std::move(entry));
}

}  // namespace vr
