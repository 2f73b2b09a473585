#pragma once
// C++20 coroutine support names, from <coroutine> or, where the standard
// library is older than that header (emscripten 3.1's libc++), from
// <experimental/coroutine>, which the same compiler accepts for C++20.
#if __has_include(<coroutine>)
#include <coroutine>
namespace vr::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace vr::coro
#else
#include <experimental/coroutine>
namespace vr::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace vr::coro
#endif
