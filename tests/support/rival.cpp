/*
 * Replaces the locking functions for the whole test program, and lets a Rival's turn run whenever
 * its thread holds no counted lock. Each replacement looks up the real function and hands the call
 * to Rival::lock or Rival::unlock, which keep the count. Threads without a Rival go straight
 * through.
 */
#include "tests/support/rival.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/file.h>

#include <atomic>
#include <cerrno>
#include <utility>

namespace {

thread_local test::Rival* rival = nullptr;

/// The function that ours hides. No initialised static remembers it: on ARM their guard is a mutex.
template <auto ours>
auto hidden_by(const char* name) {
    // Threads may race to look the name up, but they store the same address.
    static constinit std::atomic<void*> found;
    if (!found.load(std::memory_order_relaxed)) found.store(dlsym(RTLD_NEXT, name), std::memory_order_relaxed);
    return reinterpret_cast<decltype(ours)>(found.load(std::memory_order_relaxed));
}

}  // namespace

// The thread keeps this address, so the object must end on the thread that made it.
test::Rival::Rival(std::function<void()> turn) : turn_(std::move(turn)) { rival = this; }

test::Rival::~Rival() {
    // Cleared first, so that locks taken while a failure is reported give nobody a turn.
    rival = nullptr;
    EXPECT_EQ(locks_held_, 0) << "a lock was taken or given up unseen";
}

int test::Rival::lock(const std::function<int()>& call) {
    if (rival) rival->take_turn_if_unlocked();
    const int result = call();
    // A trylock that finds the mutex busy returns non-zero and is not counted.
    if (rival && result == 0) ++rival->locks_held_;
    return result;
}

int test::Rival::unlock(const std::function<int()>& call) {
    const int result = call();
    if (!rival || result != 0) return result;
    --rival->locks_held_;
    rival->take_turn_if_unlocked();
    return result;
}

void test::Rival::take_turn_if_unlocked() {
    if (locks_held_ != 0) return;
    const int error = errno;
    // With no rival set, the turn's own locks are not counted and cannot start another turn.
    rival = nullptr;
    turn_();
    rival = this;
    errno = error;
}

// The test program answers the libraries' calls of these itself, and passes them on.

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept {
    const auto next = hidden_by<pthread_mutex_lock>(__func__);
    return test::Rival::lock([=] { return next(mutex); });
}

extern "C" int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept {
    const auto next = hidden_by<pthread_mutex_trylock>(__func__);
    return test::Rival::lock([=] { return next(mutex); });
}

extern "C" int pthread_mutex_unlock(pthread_mutex_t* mutex) noexcept {
    const auto next = hidden_by<pthread_mutex_unlock>(__func__);
    return test::Rival::unlock([=] { return next(mutex); });
}

extern "C" int flock(int descriptor, int operation) noexcept {
    const auto next = hidden_by<flock>(__func__);
    const auto call = [=] { return next(descriptor, operation); };
    return operation == LOCK_UN ? test::Rival::unlock(call) : test::Rival::lock(call);
}
