#pragma once
// Process-wide hooks and switches a test changes: what it puts in goes with the guard,
// also when an assertion ends the test early. A hook that captures locals by reference
// must be guarded after those locals, so it is gone before they are.

#include <gtest/gtest.h>

#include <string>
#include <utility>

template <typename T>
class ScopedHook {
public:
    // Only keeps the hook, for a test that sets it later, perhaps more than once.
    explicit ScopedHook(T& Hook) : m_hook(Hook), m_saved(Hook) {}
    template <typename V>
    ScopedHook(T& Hook, V&& Value) : m_hook(Hook), m_saved(std::exchange(Hook, T(std::forward<V>(Value))))
    {
    }
    ~ScopedHook() { m_hook = std::move(m_saved); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    T& m_hook;
    T m_saved;
};

template <typename T>
ScopedHook(T&) -> ScopedHook<T>;
template <typename T, typename V>
ScopedHook(T&, V&&) -> ScopedHook<T>;

// Death tests of a program with threads fork a fresh process; the style is put back after.
class ScopedThreadsafeDeathTests {
public:
    ScopedThreadsafeDeathTests() : m_saved(GTEST_FLAG_GET(death_test_style))
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    ~ScopedThreadsafeDeathTests() { GTEST_FLAG_SET(death_test_style, m_saved); }
    ScopedThreadsafeDeathTests(const ScopedThreadsafeDeathTests&) = delete;
    ScopedThreadsafeDeathTests& operator=(const ScopedThreadsafeDeathTests&) = delete;

private:
    std::string m_saved;
};
