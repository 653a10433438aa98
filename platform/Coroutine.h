#pragma once

// The C++20 coroutine types under one name, eng::coro. Most standard libraries ship them in
// <coroutine>; the browser build's library still keeps them in <experimental/coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace eng::coro
#else
#include <experimental/coroutine>
namespace eng::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace eng::coro
#endif
