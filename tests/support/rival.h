// Races without luck: another party gets its turn at every point where it could.
#pragma once

#include <functional>

namespace test {

/// While it lives, `turn` runs each time this thread is about to take its first mutex or file lock, and each time it
/// has let go of its last. It runs on this thread, which at that moment keeps nobody out, and may call the libraries.
/// Work that should be one step, but reads outside its lock or takes it twice, has the rival in between.
class Rival {
public:
    explicit Rival(std::function<void()> turn);
    Rival(const Rival&) = delete;
    ~Rival();

    // For the locking functions. Each runs `call`, which returns 0 when it succeeds.
    static int lock(const std::function<int()>& call);
    static int unlock(const std::function<int()>& call);

private:
    void take_turn_if_unlocked();

    std::function<void()> turn_;
    int locks_held_ = 0;
};

}  // namespace test
