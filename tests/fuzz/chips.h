// A CLT and its CNU that answer at once, on the caller's thread, as the simulated plant's would.
#pragma once

#include <eoc/commands.h>

#include "sim/plant/node.h"
#include "tests/fuzz/fuzz.h"

namespace fuzz {

inline constexpr char clt_mac[] = "02:C1:00:00:00:01";
inline constexpr char cnu_mac[] = "02:CA:00:00:00:01";
inline constexpr char model_name[] = "QZ-TRM-61A";  ///< the CNU's, and that of the first default model

/// They are the peer for as long as they live, and start as new devices.
class Chips {
public:
    Chips();
    Chips(const Chips&) = delete;
    ~Chips() { peer = nullptr; }

    sim::Node clt;
    sim::Node cnu;

    /// What becomes of each answer on its way.
    std::function<void(int socket, Bytes frame)> transmit = deliver;

private:
    void answer(int socket, std::string_view request);
};

/// Registers the CLT, prepares the device-control library and runs its first round.
void start_library();

/// Leaves only the CLT in the device table, as not yet seen.
void forget_devices();

/// Runs a probe round with every phase that is due only now and then.
void run_full_round();

}  // namespace fuzz
