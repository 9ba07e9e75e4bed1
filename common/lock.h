// Locks between threads and between processes.
#pragma once

#include <pthread.h>
#include <sys/file.h>

#include "common/descriptor.h"

namespace eoc {

/// Usable from the moment the library is loaded.
class Mutex {
public:
    enum Recursive { recursive };

    constexpr Mutex() = default;
    constexpr explicit Mutex(Recursive) : mutex_(PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP) {}
    Mutex(const Mutex&) = delete;

    /// These return 0 or an error number.
    int lock() { return pthread_mutex_lock(&mutex_); }
    int try_lock() { return pthread_mutex_trylock(&mutex_); }
    int unlock() { return pthread_mutex_unlock(&mutex_); }

private:
    pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
};

/// Holds a mutex to the end of a scope, waiting for it.
class Lock {
public:
    explicit Lock(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
    Lock(const Lock&) = delete;
    ~Lock() { mutex_.unlock(); }

private:
    Mutex& mutex_;
};

/// Holds a mutex to the end of a scope if it is free, and is false if not.
class TryLock {
public:
    explicit TryLock(Mutex& mutex) : mutex_(mutex), error_(mutex.try_lock()) {}
    TryLock(const TryLock&) = delete;
    ~TryLock() {
        if (*this) mutex_.unlock();
    }

    explicit operator bool() const { return error_ == 0; }
    int error() const { return error_; }

private:
    Mutex& mutex_;
    int error_;
};

/// What is logged when a TryLock finds its mutex taken.
inline constexpr char lock_busy_message[] = "##ERR## wait mutex fail !";

/// Holds an open file or folder against every other thread and process, waiting for it. It dies with its holder.
class FileLock {
public:
    explicit FileLock(Descriptor file) : file_(std::move(file)) {
        if (file_) TEMP_FAILURE_RETRY(flock(file_.get(), LOCK_EX));
    }
    FileLock(const FileLock&) = delete;
    // Closing alone would leave the lock to a child that another thread has just forked.
    ~FileLock() {
        if (file_) flock(file_.get(), LOCK_UN);
    }

    const Descriptor& file() const { return file_; }

private:
    Descriptor file_;
};

}  // namespace eoc
