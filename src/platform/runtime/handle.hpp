#pragma once
// Generational references to scene objects and behaviours, and the checked
// list type. A reference to something destroyed reads as empty instead of
// dangling; dereferencing an empty one raises the runtime's error, which the
// call guard turns into one log line.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/error.hpp"

namespace vr {

// Base of everything a reference can point at. Each live entity owns a slot;
// the slot's generation changes when the entity dies.
class Entity {
public:
    Entity();
    virtual ~Entity();
    // A copy is a new entity with its own identity.
    Entity(const Entity&) : Entity() {}
    Entity& operator=(const Entity&) { return *this; }

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }

private:
    uint32_t slot_;
    uint32_t generation_;
};

namespace detail {
struct Slot {
    Entity* ptr = nullptr;
    uint32_t generation = 1;
};
// The slot table's storage as it stands (object.cpp keeps these up to
// date): a reference is looked up on every use, so the lookup is inline.
inline const Slot* g_slots = nullptr;
inline uint32_t g_slotCount = 0;
inline Entity* resolve(uint32_t slot, uint32_t generation) {
    if (slot >= g_slotCount) return nullptr;
    const Slot& s = g_slots[slot];
    return s.generation == generation ? s.ptr : nullptr;
}
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {  // NOLINT: implicit on purpose, references are assigned from pointers
        if (p) {
            slot_ = p->slot();
            gen_ = p->generation();
        }
    }
    template <class U>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    // The entity, or null when empty or destroyed.
    T* get() const { return gen_ ? static_cast<T*>(detail::resolve(slot_, gen_)) : nullptr; }
    T* operator->() const { return &**this; }
    T& operator*() const {
        T* p = get();
        if (!p) raise(gen_ ? "reference to a destroyed object" : "empty reference");
        return *p;
    }
    operator T*() const { return get(); }  // NOLINT
    explicit operator bool() const { return get() != nullptr; }
    void reset() { slot_ = gen_ = 0; }

private:
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;  // 0: empty
};

// A vector whose element access is checked: reading past the end raises the
// runtime's error instead of being undefined behaviour.
template <class T>
class List : public std::vector<T> {
public:
    using std::vector<T>::vector;
    List() = default;
    List(const std::vector<T>& v) : std::vector<T>(v) {}  // NOLINT

    T& operator[](std::ptrdiff_t i) { return this->std::vector<T>::operator[](check(i)); }
    const T& operator[](std::ptrdiff_t i) const { return this->std::vector<T>::operator[](check(i)); }
    int count() const { return static_cast<int>(this->size()); }

private:
    size_t check(std::ptrdiff_t i) const {
        if (i < 0 || static_cast<size_t>(i) >= this->size())
            raise("index " + std::to_string(i) + " out of range (size " + std::to_string(this->size()) + ")");
        return static_cast<size_t>(i);
    }
};

}  // namespace vr
