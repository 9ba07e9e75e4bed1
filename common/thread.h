// The libraries' threads. None is ever joined.
#pragma once

#include <pthread.h>

#include <atomic>

namespace eoc {

using ThreadProc = void* (*)(void*);
using Flag = std::atomic<int>;

/// Starts a thread that cleans up after itself. Returns 0 or an error number.
inline int start_thread(pthread_t& id, ThreadProc proc, void* argument = nullptr) {
    pthread_t started{};
    const int error = pthread_create(&started, nullptr, proc, argument);
    if (error == 0) pthread_detach(id = started);
    return error;
}

/// A thread that works in cycles until it is asked to stop, and can then be started again.
struct Worker {
    static constexpr int already_running = -1;

    pthread_t& id;
    Flag& stop_flag;
    Flag& running_flag;

    /// Returns 0, already_running or an error number. It counts as running at once, so no second one can slip in.
    /// `prepare` runs on the caller's thread, once it is sure to be the one that starts it.
    int start(ThreadProc proc, void (*prepare)() = nullptr) const {
        if (running_flag.exchange(1) != 0) return already_running;
        if (prepare) prepare();
        stop_flag = 0;
        const int error = start_thread(id, proc);
        if (error != 0) running_flag = 0;
        return error;
    }

    /// The thread's loop, and its last act.
    void* repeat(auto cycle) const {
        while (stop_flag == 0) cycle();
        running_flag = 0;
        return nullptr;
    }
};

}  // namespace eoc
