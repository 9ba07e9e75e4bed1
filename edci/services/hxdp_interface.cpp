// The discovery protocol's sockets, and what the agent asks about eth1.
#include "edci/platform/interface.h"
#include "edci/services/hxdp.h"

using namespace eoc;
using namespace eoc::hxdp;

std::optional<Mac> hxdp::read_own_mac(int socket) {
    const std::optional<Mac> mac = interface_mac(socket, head_end_interface);
    if (!mac) printf("mac ioctl error/n");
    return mac;
}

int raw_socket_created(const char* name, uint16_t ethertype, uint8_t* own_mac) {
    if (!name) return HXDP_FAILED;
    Descriptor raw = open_socket(AF_PACKET, SOCK_RAW, htons(ethertype));
    const std::optional<Mac> mac = interface_mac(raw.get(), name);
    if (!mac || !interface_index(raw.get(), name)) return HXDP_NO_INTERFACE;
    if (own_mac) std::ranges::copy(*mac, own_mac);

    constexpr uint16_t protocol_of_socket = 0;
    constexpr int every_interface = 0;
    const LinkAddress address(protocol_of_socket, every_interface, PACKET_OTHERHOST, *mac);
    if (!address.bind_socket(raw.get()) || !bring_interface_up(raw.get(), name)) return HXDP_NO_INTERFACE;
    return raw.release();
}

int sendto_raw_packet(int socket, const uint8_t* frame, int length) {
    const std::optional<int> index = interface_index(socket, head_end_interface);
    if (!index) return fail_with_system_error(HXDP_NO_INTERFACE, "ioctl>>");
    if (!frame || length <= 0) return HXDP_FAILED;

    const LinkAddress everyone(HXDP_ETHERTYPE, *index, PACKET_BROADCAST, broadcast_mac);
    const ssize_t sent = everyone.send_from(socket, Bytes(frame, length));
    return sent > 0 ? static_cast<int>(sent) : HXDP_FAILED;
}

int raw_socket_init() {
    Descriptor datagrams = open_socket(AF_PACKET, SOCK_DGRAM, 0);
    const std::optional<int> index = interface_index(datagrams.get(), head_end_interface);
    const std::optional<Mac> mac = interface_mac(datagrams.get(), head_end_interface);
    if (!index || !mac) return HXDP_NO_INTERFACE;
    if (sys_check_device(head_end_interface, datagrams.get()) < 0) {
        return fail_with_system_error(HXDP_FAILED, "ifindex");
    }
    if (!LinkAddress(HXDP_ETHERTYPE, *index, PACKET_HOST, *mac).bind_socket(datagrams.get())) {
        return fail_with_system_error(HXDP_NO_INTERFACE, "bind");
    }

    sockaddr_ll bound{};
    socklen_t size = sizeof bound;
    if (getsockname(datagrams.get(), reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
        return fail_with_system_error(HXDP_NO_INTERFACE, "getsockname");
    }
    return bound.sll_halen != 0 ? datagrams.release() : HXDP_NO_INTERFACE;
}

int sys_check_device(const char* name, int socket) {
    if (!name) return HXDP_NO_INTERFACE;
    const std::optional<int> index = interface_index(socket, name);
    if (!index) {
        fprintf(stderr, "arping: unknown iface %s\n", name);
        return HXDP_NO_INTERFACE;
    }
    const std::optional<int> flags = interface_flags(socket, name);
    if (!flags) return fail_with_system_error(HXDP_NO_INTERFACE, "ioctl(SIOCGIFFLAGS)");
    return (*flags & (IFF_UP | IFF_LOOPBACK | IFF_NOARP)) == IFF_UP ? *index : HXDP_NO_INTERFACE;
}

int get_tuvo_ip(int socket, char* out) {
    const std::optional<in_addr> address = interface_address(socket, head_end_interface);
    return address && out && inet_ntop(AF_INET, &*address, out, INET_ADDRSTRLEN) ? 0 : HXDP_FAILED;
}

int get_tuvo_mac(int socket, ifreq /*unused*/) {
    const std::optional<Mac> mac = read_own_mac(socket);
    if (!mac) return HXDP_FAILED;
    const auto [a, b, c, d, e, f] = *mac;
    const auto line = Text<mac_text_size + 1>::format("%02x:%02x:%02x:%02x:%02x:%02x\n", a, b, c, d, e, f);
    printf("tuvo local mac:%s............ \n", line.c_str());
    return EOC_OK;
}

int set_tuvo_ip(int /*first*/, int /*second*/, int /*third*/, int result) { return result; }

int set_tuvo_mac(int /*first*/, int /*second*/, int /*third*/, int result) { return result; }
