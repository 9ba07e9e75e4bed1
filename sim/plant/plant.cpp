/*
 * This runs a simulated network of CLTs and CNUs behind a cable. One thread receives frames,
 * records them as requests and finds the devices addressed. For each device it draws a fate, runs
 * the hooks, builds the answer, edits it and sends it. The public methods work on the same nodes,
 * faults and record from other threads, so a single mutex guards these. It is released around
 * hooks and edits, which may therefore call back into the plant.
 */
#include "sim/plant/plant.h"

#include <deque>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "sim/box/box.h"
#include "sim/clock/peer.h"
#include "sim/plant/cable.h"
#include "sim/plant/faults.h"
#include "sim/plant/node.h"

namespace sim {
namespace {

constexpr std::string_view local_management_mac = "00:B0:52:00:00:01";
constexpr uint8_t clt_tei = 1;

// Numbers start at 1 and fill the last two bytes: index 0 of family 0xCA gives 02:CA:00:00:00:01,
// and index 255 gives 02:CA:00:00:01:00. The leading 0x02 marks a locally administered address.
std::string numbered_mac(uint8_t family, int index) {
    const int number = index + 1;
    return wire::mac_text(Bytes(wire::Builder().u8(0x02).u8(family).zeros(2).u8(number >> 8).u8(number)));
}

std::string upper_case(std::string text) {
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    for (char& letter : text) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return text;
}

/// A function whose copies all call the one `work`, so that what it counts lasts from request to request.
template <class Argument>
std::function<void(Argument)> shared(std::function<void(Argument)> work) {
    return [one = std::make_shared<decltype(work)>(std::move(work))](Argument argument) { (*one)(argument); };
}

/// Sets a key of a settings file. Written by hand, so that the plant needs neither library.
void write_setting(const char* path, const std::string& section, const std::string& key, const std::string& value) {
    std::vector<std::string> lines;
    std::ifstream old(path);
    for (std::string line; std::getline(old, line);) {
        // Every old line of this key is dropped, whatever section it stood in, so the key ends up
        // in the file once.
        if (!line.starts_with(key + "=")) lines.push_back(line);
    }
    auto header = std::ranges::find(lines, "[" + section + "]");
    // A missing section is added at the end. A file that cannot be opened counts as empty, so this
    // also covers the first write.
    if (header == lines.end()) header = lines.insert(header, "[" + section + "]");
    lines.insert(header + 1, key + "=" + value);

    std::ofstream file(path);
    for (const std::string& line : lines) file << line << '\n';
}

}  // namespace

std::string clt_mac(int index) { return numbered_mac(0xC1, index); }
std::string cnu_mac(int index) { return numbered_mac(0xCA, index); }

Bytes confirmation(const std::string& mac, uint16_t request_type, const Bytes& payload) {
    return wire::confirmation(wire::address(BOX_NEAR_MAC), wire::address(mac), request_type, payload);
}

struct Plant::State {
    Cable cable;
    // The lambda holds `this`, so a State must stay at one address; Plant keeps it behind a
    // pointer.
    clock::Peer peer{[this] { return cable.owes_answer(); }};
    std::thread thread;

    std::mutex mutex;  // guards all below; never held while a hook or an edit runs
    // Nodes are linked by plain pointers. A deque does not move its elements when one is appended
    // at the end, so these pointers stay valid; a vector would break them.
    std::deque<Node> nodes;
    std::unordered_map<std::string, Node*> by_mac;
    Faults faults;
    std::deque<Request> record;
    size_t record_limit = 10'000;
    uint64_t request_count = 0;

    // The caller must hold the mutex. An unknown MAC makes `at` throw.
    Node& node(const std::string& mac) { return *by_mac.at(upper_case(mac)); }

    Node& add_node(Role role, Chip chip, const std::string& model) {
        // Counting comes before the new node is appended, and only nodes of the same role count.
        // The first CNU thus has index 0, however many CLTs there are.
        const int index = std::ranges::count(nodes, role, &Node::role);
        Node& added = nodes.emplace_back();
        added.mac = role == Role::clt ? clt_mac(index) : cnu_mac(index);
        added.role = role;
        added.chip = chip;
        added.version = chip == Chip::int7400 ? "INT7400-SIM-1.0" : "INT6400-SIM-1.0";
        added.firmware = make_firmware(added.version);
        added.pib = added.factory_pib = make_pib({.role = role, .model = model, .mac = added.mac});
        by_mac[added.mac] = &added;
        return added;
    }

    void add_fault(Match match, Faults::Effect effect) {
        // Rules compare MAC texts exactly, so a lower-case one would never match. An empty one
        // stays empty and matches every device.
        match.mac = upper_case(match.mac);
        const std::lock_guard lock(mutex);
        faults.add(std::move(match), std::move(effect));
    }

    void trim_record() {
        while (record.size() > record_limit) record.pop_front();
    }

    /// Records a request, and finds the devices that it is for.
    std::vector<Node*> take_in(const Request& request) {
        const std::lock_guard lock(mutex);
        ++request_count;
        if (record_limit > 0) record.push_back(request);
        trim_record();

        // A device addressed directly is returned even when it is unplugged. Its rules still count
        // the request and its hooks still run; deliver then leaves it unanswered.
        if (const auto found = by_mac.find(request.mac); found != by_mac.end()) return {found->second};
        if (request.mac != local_management_mac) return {};
        std::vector<Node*> addressed;
        for (Node& each : nodes) {
            // Through the local management address, a version request reaches every reachable
            // device, but any other type only the first one in the order added.
            if (each.reachable() && (addressed.empty() || request.type == request::version)) addressed.push_back(&each);
        }
        return addressed;
    }

    void deliver(const Request& request, Node& device) {
        std::unique_lock lock(mutex);
        const Fate fate = faults.fate_of(request, device.mac);
        // Hooks must run without the lock, since they may call methods of Plant that take it.
        lock.unlock();
        for (const auto& hook : fate.hooks) hook(request);

        lock.lock();
        // This is tested after the hooks because one of them may have unplugged the device or its
        // CLT.
        if (!device.reachable()) return;
        const wire::Cursor fields(std::string_view(request.frame).substr(wire::header_size));
        const Bytes payload =
            fate.refusal ? refusal(request.type, *fate.refusal) : answer(device, request.type, fields);
        // Loss is looked at only after the answer was made. A lost request has therefore taken
        // effect, and just its confirmation is missing.
        if (payload.empty() || fate.lost) return;
        Bytes frame =
            wire::confirmation(wire::source_of(request.frame), wire::address(device.mac), request.type, payload);
        lock.unlock();

        for (const auto& edit : fate.edits) edit(frame);
        cable.send_after(fate.delay, std::move(frame));
    }

    void serve() {
        while (std::optional<Bytes> frame = cable.receive()) {
            // The address and type are read before the frame is moved; braces guarantee this order
            // from left to right. Requests are handled one at a time, so a slow hook holds up all
            // later ones.
            const Request request{wire::mac_text(wire::destination_of(*frame)), wire::type_of(*frame),
                                  std::move(*frame)};
            if (request.type == 0) continue;
            for (Node* device : take_in(request)) deliver(request, *device);
        }
    }
};

Plant::Plant(int clts, int cnus) : state_(std::make_unique<State>()) {
    for (int i = 0; i < clts; ++i) add_clt();
    // CNUs are dealt out in turn: with 2 CLTs and 5 CNUs, the first CLT gets CNUs 0, 2 and 4.
    // Without a CLT they belong to no network.
    for (int i = 0; i < cnus; ++i) add_cnu(clts > 0 ? clt_mac(i % clts) : "");
    // The thread starts last, so it does not see a half-built plant.
    state_->thread = std::thread(&State::serve, state_.get());
}

Plant::~Plant() {
    // The cable has to stop first, so that serve can leave its loop; join would otherwise wait for
    // it without end. The state may only be destroyed after the join.
    state_->cable.stop();
    state_->thread.join();
}

std::string Plant::add_clt(Chip chip, const std::string& model) {
    const std::lock_guard lock(state_->mutex);
    Node& clt = state_->add_node(Role::clt, chip, model);
    clt.coordinator = &clt;
    clt.tei = clt_tei;
    return clt.mac;
}

std::string Plant::add_cnu(const std::string& clt, Chip chip, const std::string& model) {
    const std::lock_guard lock(state_->mutex);
    // The CLT is looked up before the CNU is added, so an unknown MAC throws without leaving a
    // stray device behind.
    Node* coordinator = clt.empty() ? nullptr : &state_->node(clt);
    Node& cnu = state_->add_node(Role::cnu, chip, model);
    if (coordinator) {
        coordinator->stations.push_back(&cnu);
        cnu.coordinator = coordinator;
        cnu.clt = coordinator->mac;
        // The CNU is already in the list, so the first one gets 1 + 1 = 2.
        cnu.tei = clt_tei + coordinator->stations.size();
    }
    return cnu.mac;
}

void Plant::register_clts() const {
    const std::lock_guard lock(state_->mutex);
    std::string list;
    for (const Node& node : state_->nodes) {
        // Each MAC ends with a bar, the last one too.
        if (node.role == Role::clt) list += node.mac + '|';
    }
    write_setting("/syscfg/eoc_snmp.conf", "EOC_CONF", "REG_CLT", list);
}

void Plant::unplug(const std::string& mac) {
    change(mac, [](Device& device) { device.plugged = false; });
}

void Plant::replug(const std::string& mac) {
    change(mac, [](Device& device) { device.plugged = true; });
}

Device Plant::device(const std::string& mac) const {
    const std::lock_guard lock(state_->mutex);
    // The caller gets a copy of the Device part, so later changes do not show in it.
    return state_->node(mac);
}

void Plant::change(const std::string& mac, const std::function<void(Device&)>& work) {
    const std::lock_guard lock(state_->mutex);
    // The mutex is held while `work` runs, unlike with hooks and edits. Calling another method of
    // the plant that locks it from here would deadlock.
    work(state_->node(mac));
}

void Plant::drop(Match match) {
    state_->add_fault(std::move(match), [](Fate& fate) { fate.lost = true; });
}

void Plant::refuse(Match match, uint8_t status) {
    // When several rules refuse one request, the last one added sets the status. Delays, by
    // contrast, add up.
    state_->add_fault(std::move(match), [status](Fate& fate) { fate.refusal = status; });
}

void Plant::delay(Match match, std::chrono::microseconds time) {
    state_->add_fault(std::move(match), [time](Fate& fate) { fate.delay += time; });
}

void Plant::garble(Match match) {
    edit(std::move(match), [](Bytes& frame) {
        // The first payload byte is spared, so a confirmation that starts with its status still
        // shows the right one over inverted contents.
        for (size_t i = wire::header_size + 1; i < frame.size(); ++i) frame[i] = static_cast<char>(~frame[i]);
    });
}

void Plant::truncate(Match match, size_t length) {
    // `length` counts the whole frame with its header. The minimum keeps a short frame from being
    // padded.
    edit(std::move(match), [length](Bytes& frame) { frame.resize(std::min(length, frame.size())); });
}

void Plant::edit(Match match, std::function<void(Bytes&)> work) {
    state_->add_fault(std::move(match), [work = shared(std::move(work))](Fate& fate) { fate.edits.push_back(work); });
}

void Plant::on_request(Match match, std::function<void(const Request&)> work) {
    state_->add_fault(std::move(match), [work = shared(std::move(work))](Fate& fate) { fate.hooks.push_back(work); });
}

void Plant::set_noise(const Noise& noise) {
    const std::lock_guard lock(state_->mutex);
    state_->faults.set_noise(noise);
}

void Plant::heal() {
    const std::lock_guard lock(state_->mutex);
    // Besides the rules, this resets the noise and sets the spoilt count back to 0. A fate already
    // drawn still runs its course.
    state_->faults = {};
}

void Plant::inject(const Bytes& frame) { state_->cable.send(frame); }

std::vector<Request> Plant::requests(uint16_t type, const std::string& mac) const {
    const Match wanted{type, upper_case(mac)};
    const std::lock_guard lock(state_->mutex);
    std::vector<Request> found;
    for (const Request& request : state_->record) {
        // The MAC compared is the one the request was sent to. Requests to the local management
        // address are thus found under that address, not under the device that answered.
        if (fits(wanted, request, request.mac)) found.push_back(request);
    }
    return found;
}

void Plant::forget_requests() {
    const std::lock_guard lock(state_->mutex);
    state_->record.clear();
}

void Plant::keep_requests(size_t limit) {
    const std::lock_guard lock(state_->mutex);
    state_->record_limit = limit;
    state_->trim_record();
}

uint64_t Plant::request_count() const {
    const std::lock_guard lock(state_->mutex);
    // This includes requests that were dropped from the record or never kept, and forget_requests
    // does not reset it.
    return state_->request_count;
}

uint64_t Plant::spoilt_count() const {
    const std::lock_guard lock(state_->mutex);
    return state_->faults.spoilt_count();
}

}  // namespace sim
