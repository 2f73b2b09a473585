#pragma once
// What services keep for tests and tools (pointer events delivered, sounds
// played, events sent...): the newest entries only, so the memory of a long
// session stays flat. When a record is full its older half is dropped.
#include <cstddef>
#include <utility>
#include <vector>

namespace vr {

inline constexpr size_t kRecordLimit = 4096;

template <class T, class U>
void appendRecent(std::vector<T>& entries, U&& entry) {
    if (entries.size() >= kRecordLimit)
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(kRecordLimit / 2));
    entries.push_back(std::forward<U>(entry));
}

}  // namespace vr
