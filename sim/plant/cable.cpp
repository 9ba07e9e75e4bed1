/*
 * Carries management frames between the plant and the far end of the cable over a packet socket.
 * One thread loops in receive(), which also sends the delayed frames as they fall due; other
 * threads may send, stop it or ask whether an answer is still owed. For that question the serving
 * thread publishes, under the mutex, the moment from which it has work to do.
 */
#include "sim/plant/cable.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <system_error>

#include "sim/box/box.h"
#include "sim/plant/wire.h"

namespace sim {

using namespace std::chrono_literals;

namespace {

constexpr size_t longest_frame = 1514;

int checked(int result) {
    // Reads errno, so no other call may come between the failure and this check.
    if (result < 0) throw std::system_error(errno, std::generic_category(), "the plant cannot reach " BOX_FAR_END);
    return result;
}

}  // namespace

Cable::Cable()
    : socket_(checked(socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0))), stopped_(checked(eventfd(0, EFD_CLOEXEC))) {
    const int interface = static_cast<int>(if_nametoindex(BOX_FAR_END));
    const sockaddr_ll far_end{
        .sll_family = AF_PACKET, .sll_protocol = htons(wire::ethertype), .sll_ifindex = interface};
    // Index 0 means that there is no such interface, but bind() would take it for every interface.
    checked(interface == 0 ? -1 : bind(socket_, reinterpret_cast<const sockaddr*>(&far_end), sizeof far_end));
}

Cable::~Cable() {
    close(socket_);
    close(stopped_);
}

void Cable::send(const Bytes& frame) const { ::send(socket_, frame.data(), frame.size(), 0); }

// The event is never read back, so later calls of receive() return nothing as well.
void Cable::stop() const { eventfd_write(stopped_, 1); }

bool Cable::owes_answer() const {
    const std::lock_guard lock(mutex_);
    if (std::this_thread::get_id() == server_) return false;
    pollfd request{socket_, POLLIN};
    const timespec at_once{};
    // receive() needs the same mutex to mark itself busy before it takes a frame. A request is
    // thus found either by that mark or still in the socket.
    return Clock::now() >= at_work_from_ || TEMP_FAILURE_RETRY(ppoll(&request, 1, &at_once, nullptr)) > 0;
}

void Cable::set_at_work_from(Clock::time_point moment) {
    const std::lock_guard lock(mutex_);
    server_ = std::this_thread::get_id();
    at_work_from_ = moment;
}

void Cable::send_after(std::chrono::microseconds delay, Bytes frame) {
    if (delay == 0us) return send(frame);
    delayed_.emplace(Clock::now() + delay, std::move(frame));
}

std::chrono::nanoseconds Cable::send_due() {
    for (; !delayed_.empty(); delayed_.erase(delayed_.begin())) {
        const auto& [due, frame] = *delayed_.begin();
        if (const auto left = due - Clock::now(); left > 0ns) return left;
        send(frame);
    }
    // With nothing queued, this just bounds the sleep.
    return 1h;
}

std::optional<Bytes> Cable::receive() {
    while (true) {
        const std::chrono::nanoseconds idle = send_due();
        // The earliest delayed frame counts as work from its due time on; with none, the thread is
        // idle.
        set_at_work_from(delayed_.empty() ? Clock::time_point::max() : delayed_.begin()->first);
        // Splits the wait into seconds and nanoseconds: 1.5 ms becomes 0 and 1,500,000.
        const timespec timeout{static_cast<time_t>(idle / 1s), static_cast<long>(idle % 1s / 1ns)};
        pollfd waits[] = {{socket_, POLLIN}, {stopped_, POLLIN}};
        // Not poll(), which counts whole milliseconds and which sim/clock may hurry.
        if (ppoll(waits, std::size(waits), &timeout, nullptr) <= 0) continue;
        if (waits[1].revents) return {};

        set_at_work_from(Clock::time_point::min());  // before the request leaves the socket
        char frame[longest_frame];
        // Must not block, as the poll may have reported an error instead of a frame. The loop then
        // starts again.
        const ssize_t length = recv(socket_, frame, sizeof frame, MSG_DONTWAIT);
        if (length > 0) return Bytes(frame, length);
    }
}

}  // namespace sim
