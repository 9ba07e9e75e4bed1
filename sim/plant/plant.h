// The coax plant: CLTs and CNUs at the far end of the box's cable, which answer management messages as chips do.
//
//     sim::Plant plant(1, 3);  // one CLT with three CNUs
//     plant.register_clts();
//     plant.change(sim::cnu_mac(0), [](sim::Device& cnu) { cnu.ethernet.set_loop(2, true); });
//     plant.drop({.type = sim::request::write_block, .nth = 3});
//     ...
//     EXPECT_EQ(plant.device(sim::cnu_mac(0)).pib_commits, 0);
//
// It shares no code and no constant with the libraries, so that a mistake on one side shows.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "sim/plant/device.h"

namespace sim {

/// Message types of the requests. A confirmation has the next number.
namespace request {
constexpr uint16_t any = 0;
constexpr uint16_t version = 0xA000;
constexpr uint16_t reset = 0xA01C;
constexpr uint16_t write_block = 0xA020;
constexpr uint16_t read_block = 0xA024;
constexpr uint16_t commit = 0xA028;
constexpr uint16_t link_statistics = 0xA030;
constexpr uint16_t network_info = 0xA038;
constexpr uint16_t manufacturer = 0xA054;
constexpr uint16_t membership = 0xA078;
constexpr uint16_t factory_defaults = 0xA07C;
constexpr uint16_t open_close = 0xA088;
constexpr uint16_t tone_map = 0xA090;
constexpr uint16_t mdio = 0xA09C;
constexpr uint16_t module_operation = 0xA0B0;
}  // namespace request

/// A request as it came over the wire.
struct Request {
    std::string mac;  ///< its destination, in upper case
    uint16_t type;
    Bytes frame;
};

constexpr int always = -1;

/// The requests that a fault or a hook applies to. `{}` is the next one, whatever it is.
struct Match {
    uint16_t type = request::any;
    std::string mac;                           ///< of the device; empty for any
    int nth = 1;                               ///< begin with this one of the matching requests, counted from now
    int times = 1;                             ///< apply to so many in a row, or `always`
    std::function<bool(const Request&)> when;  ///< a further condition; it must not call the plant
};

/// Shares of all answers, from 0 to 1, that go wrong by chance.
struct Noise {
    double lost = 0;
    double late = 0;
    double garbled = 0;  ///< cut short, or with a byte of the payload changed
    std::chrono::microseconds lateness = std::chrono::milliseconds(400);
    int burst = 1;  ///< so many answers in a row go wrong together; the shares stay the same
    unsigned seed = 1;
};

/// The address of the CLT or CNU that is added as number `index`, from 0: "02:C1:00:00:00:01", "02:CA:00:00:00:01".
std::string clt_mac(int index);
std::string cnu_mac(int index);

/// A confirmation of `request_type` from `mac` to the head-end, for Plant::inject(). The payload starts at byte 20.
Bytes confirmation(const std::string& mac, uint16_t request_type, const Bytes& payload);

/// Answers on a thread of its own for as long as it lives. Every function may be called from any thread, also from a
/// hook. MAC texts may be in either case; naming a device that was never added throws std::out_of_range.
///
/// In a program that links sim/clock, a wait for an answer runs out only if the plant has dealt with the request and
/// keeps silent, never because the machine is busy or a hook takes long.
///
/// A version request to the local management address is answered by every device, any other by the first.
class Plant {
public:
    /// A plant of INT6400 devices, in which CNU i hangs on CLT i % clts.
    explicit Plant(int clts = 0, int cnus = 0);
    ~Plant();

    // Devices.

    /// Each returns the new device's MAC text. A CLT's station list has room for 98 CNUs. A CNU whose `clt` is empty
    /// answers, but belongs to no network.
    std::string add_clt(Chip chip = Chip::int6400, const std::string& model = clt_model);
    std::string add_cnu(const std::string& clt, Chip chip = Chip::int6400, const std::string& model = cnu_model);

    /// Enters the CLTs added so far as the registered ones in /syscfg/eoc_snmp.conf, keeping its other settings.
    void register_clts() const;

    /// An unplugged device keeps its state, but is silent and in no station list. So are the CNUs behind a CLT.
    void unplug(const std::string& mac);
    void replug(const std::string& mac);

    /// A copy of the device as it is now.
    Device device(const std::string& mac) const;

    /// Changes a device between two requests. `work` must not call the plant.
    void change(const std::string& mac, const std::function<void(Device&)>& work);

    // Faults. Several may apply to one request.

    /// The device does as asked, but its answer is lost.
    void drop(Match match);
    /// The device does nothing and answers with this status; network information, which has none, names no network.
    void refuse(Match match, uint8_t status = 1);
    /// The answer comes later; other answers do not wait for it. `{.times = always}` makes a slow plant.
    void delay(Match match, std::chrono::microseconds time);
    /// Every byte after the answer's status is inverted.
    void garble(Match match);
    /// The answer's frame is cut to `length` bytes, 14 or more.
    void truncate(Match match, size_t length);
    /// `work` gets the answer's whole frame, on the plant's thread.
    void edit(Match match, std::function<void(Bytes&)> work);
    /// `work` runs on the plant's thread before the device sees the request. Nothing is answered until it returns.
    void on_request(Match match, std::function<void(const Request&)> work);
    void set_noise(const Noise& noise);
    /// Ends all faults, hooks and noise. Answers that are delayed already still come.
    void heal();

    /// Sends any frame to the head-end, at once.
    void inject(const Bytes& frame);

    // The record of requests, which includes those that nobody answered.

    /// Oldest first, optionally only those of one type or to one address.
    std::vector<Request> requests(uint16_t type = request::any, const std::string& mac = "") const;
    void forget_requests();
    /// Keeps only the latest `limit` requests: 10,000 at first, 0 for a benchmark or a soak.
    void keep_requests(size_t limit);
    /// How many have come since the plant was made, whether kept or not.
    uint64_t request_count() const;
    /// How many answers the noise has spoilt since the last heal().
    uint64_t spoilt_count() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sim
