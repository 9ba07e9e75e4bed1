// What a simulated CLT or CNU holds, and the images that it accepts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/plant/cnu_switch.h"

namespace sim {

using Bytes = std::string;

enum class Role { clt, cnu };
enum class Chip : uint8_t { int6400 = 3, int7400 = 4 };  ///< the device id of a version confirmation

constexpr const char* clt_model = "SIM-CLT";
constexpr const char* cnu_model = "QZ-TRM-61C";  ///< one whose switch the head-end manages
constexpr const char* manufacturer_text = "Simulated Coax Works";

struct PibContent {
    Role role = Role::cnu;
    std::string model = cnu_model;
    std::string mac = "00:00:00:00:00:00";
    uint8_t major = 3;
    uint8_t minor = 3;
    uint16_t length = 8400;  ///< 12 or more; fields beyond it are left out
};

/// A valid PIB with `manufacturer_text` and short network id 1. All other settings are 0.
Bytes make_pib(const PibContent& content = {});

/// `pib` with its checksum made right again, for after an edit.
Bytes sealed_pib(Bytes pib);

/// A valid firmware image of `size` bytes, 4 or more. A device that commits it reports `version` from then on.
Bytes make_firmware(std::string_view version, size_t size = 5000);

struct TxCounters {
    uint64_t acknowledged, collided, failed, blocks_passed, blocks_failed;
};

struct RxInterval {
    uint8_t rate;
    uint64_t blocks_passed, blocks_failed, turbo_passed, turbo_failed;
};

struct RxCounters {
    uint64_t acknowledged, failed, blocks_passed, blocks_failed, turbo_passed, turbo_failed;
    std::vector<RxInterval> intervals;
};

/// A device gives the tone map only of a station that it is linked with. An INT7400 knows both forms of the request.
struct ToneMap {
    uint8_t attenuation = 30;
    std::vector<uint8_t> codes = std::vector<uint8_t>(1154, 7);  ///< one modulation code a carrier; none: no map
};

struct Device {
    // Fixed when the device is added.
    std::string mac;
    Role role;
    std::string clt;  ///< the MAC text of a CNU's CLT
    uint8_t tei;      ///< 1 for a CLT; from 2 for its CNUs, in the order added

    Chip chip;
    std::string version;  ///< "INT6400-SIM-1.0" or "INT7400-SIM-1.0" at first
    bool upgradeable = true;
    bool plugged = true;

    // Non-volatile memory. Only a commit changes it, and only when every checksum is right.
    Bytes pib;  ///< also gives the manufacturer string, and a CLT's the short network id of its network
    Bytes firmware;
    std::map<std::pair<int, int>, Bytes> modules;  ///< by module id and sub-id

    // What it has carried out.
    int pib_commits = 0;
    int firmware_commits = 0;
    int module_commits = 0;
    int resets = 0;          ///< a reset powers the switch on anew and replays its stored commands, unless cleared
    int factory_resets = 0;  ///< these bring back the first PIB

    // Link statistics. They change only when a test sets them or the head-end clears them.
    TxCounters tx{};
    TxCounters broadcast_tx{};
    TxCounters multicast_tx{};
    RxCounters rx{};

    // A CNU's link with its CLT.
    ToneMap downstream;       ///< as the CNU receives
    ToneMap upstream;         ///< as the CLT receives
    uint8_t rate_down = 150;  ///< Mbit/s
    uint8_t rate_up = 140;
    std::string bridged_mac = "FF:FF:FF:FF:FF:FF";

    CnuSwitch ethernet;  ///< a CLT has none, and refuses MDIO
};

}  // namespace sim
