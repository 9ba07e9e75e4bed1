#include "edci/manage/arp.h"

#include <arpa/inet.h>
#include <eoc/text.h>
#include <net/ethernet.h>
#include <net/if_arp.h>

#include <cctype>

#include "common/vlan.h"
#include "edci/manage/loggers.h"
#include "edci/platform/host.h"
#include "edci/platform/interface.h"
#include "edci/platform/settings.h"

using namespace eoc;
using prober::logger;

namespace {

constexpr char default_ip[] = "192.168.1.6";
constexpr char default_mac[] = "00:B0:52:DA:DA:18";
constexpr size_t setting_size = 128;

constexpr int not_sent = -1;
constexpr int malformed_mac = -2;
constexpr int unknown_host = -11;

constexpr size_t untagged_reply_size = 60;
using Frame = std::array<uint8_t, 64>;

/// An ARP message from the head-end to its gateway, broadcast.
struct Message {
    uint16_t operation;
    std::optional<uint16_t> vlan;
    Mac sender_mac;
    in_addr sender_ip;
    Mac target_mac;
    in_addr target_ip;

    bool resolve(const char* own_ip, const char* gateway_ip) {
        return get_ip_addr(&sender_ip, own_ip) == EOC_OK && get_ip_addr(&target_ip, gateway_ip) == EOC_OK;
    }

    /// Returns the length without padding.
    int write(Frame& frame) const {
        Writer out(frame);
        out.put(broadcast_mac).put(sender_mac);
        if (vlan) out.put_big_endian<uint16_t>(ETHERTYPE_VLAN).put_big_endian(*vlan);
        out.put_big_endian<uint16_t>(ETHERTYPE_ARP);
        out.put_big_endian<uint16_t>(ARPHRD_ETHER).put_big_endian<uint16_t>(ETHERTYPE_IP);
        out.put<uint8_t>(sizeof(Mac)).put<uint8_t>(sizeof(in_addr)).put_big_endian(operation);
        out.put(sender_mac).put(sender_ip).put(target_mac).put(target_ip);
        return out.written().size();
    }
};

int send_frame(Bytes frame) {
    const Descriptor socket = open_socket(AF_PACKET, SOCK_PACKET, htons(ETHERTYPE_REVARP));
    if (!socket) return not_sent;
    sockaddr device{};
    set_text(device.sa_data, head_end_interface);
    return sendto(socket.get(), frame.data(), frame.size(), 0, &device, sizeof device) < 0 ? not_sent : EOC_OK;
}

int send_reply(const char* gateway_ip, const char* own_ip, const char* mac, std::optional<uint16_t> vlan) {
    Message reply{.operation = ARPOP_REPLY, .vlan = vlan, .target_mac = broadcast_mac};
    // Every neighbour believes the reply, so a made-up address in it would cut the box off.
    if (get_hw_addr(reply.sender_mac.data(), mac) != EOC_OK || !reply.resolve(own_ip, gateway_ip)) return not_sent;
    Frame frame{};
    reply.write(frame);
    return send_frame(Bytes(frame).first(vlan ? frame.size() : untagged_reply_size));
}

void log_tagged_request(int vlan, int length) {
    logger.common("test 111 ", 0);
    logger.common("mvlan== ", vlan);
    logger.common(" packet len 1==", ETHER_HDR_LEN);
    logger.common(" packet len 2==", ETHER_HDR_LEN + vlan_tag_size);
    logger.common(" packet len 3==", length);
}

std::optional<in_addr> look_up(const char* text) {
    if (in_addr address{}; inet_aton(text, &address)) return address;
    return look_up_host(text);
}

}  // namespace

int send_arp_packet(const char*) {
    char own_ip[setting_size]{}, gateway_ip[setting_size]{}, mac[setting_size]{};
    if (const int result = read_setting(EOC_CONF_LAN, own_ip, default_ip)) return result;
    if (const int result = read_setting(EOC_CONF_GATEWAY, gateway_ip, default_ip)) return result;
    // A busy file may hold another address than the default.
    if (read_setting(EOC_CONF_LANMAC, mac, default_mac) == EOC_BUSY) return EOC_BUSY;

    if (g_dev_manage_vlan != 0) {
        if (arp_send1(gateway_ip, own_ip, mac, nullptr) != EOC_OK) return not_sent;
    } else if (arp_send(gateway_ip, own_ip, mac, nullptr) != EOC_OK) {
        logger.common(" failed arp_send ", not_sent);
        return not_sent;
    }
    return arp_send_req(gateway_ip, own_ip, mac, nullptr);
}

int arp_send(const char* gateway_ip, const char* own_ip, const char* mac, const char*) {
    return send_reply(gateway_ip, own_ip, mac, std::nullopt);
}

int arp_send1(const char* gateway_ip, const char* own_ip, const char* mac, const char*) {
    logger.common(" start sent free arp packet", 0);
    const int result = send_reply(gateway_ip, own_ip, mac, g_dev_manage_vlan.load());
    if (result != EOC_OK) logger.common("  sent free arp packet failed", result);
    return result;
}

int arp_send_req(const char* gateway_ip, const char* own_ip, const char*, const char*) {
    Frame frame{};
    if (CreatArpReqData(frame.data(), nullptr, own_ip, gateway_ip) > 0 && send_frame(frame) == EOC_OK) return EOC_OK;
    logger.common(" send arp req packet failed", not_sent);
    return not_sent;
}

int CreatArpReqData(uint8_t* frame, int* length, const char* own_ip, const char* gateway_ip) {
    Message request{.operation = ARPOP_REQUEST};
    if (!frame || !request.resolve(own_ip, gateway_ip)) return EOC_BAD_ARGUMENT;
    swHWAddrGet(head_end_interface, request.sender_mac.data());
    if (const int vlan = g_dev_manage_vlan) request.vlan = vlan;

    Frame built{};
    const int size = request.write(built);
    if (request.vlan) log_tagged_request(*request.vlan, size);
    std::copy_n(built.begin(), size, frame);
    give(length, size);
    return size;
}

int get_ip_addr(void* out, const char* text) {
    if (!out || !text) return EOC_BAD_ARGUMENT;
    const std::optional<in_addr> found = look_up(text);
    const in_addr address = found.value_or(in_addr{INADDR_NONE});
    std::memcpy(out, &address, sizeof address);
    return found ? EOC_OK : unknown_host;
}

int get_hw_addr(uint8_t* out, const char* text) {
    if (!out || !text) return EOC_BAD_ARGUMENT;
    const auto is_digit = [](unsigned char character) { return isxdigit(character) != 0; };
    for (uint8_t& byte : std::span(out, sizeof(Mac))) {
        if (!is_digit(text[0]) || !is_digit(text[1])) return malformed_mac;
        const char pair[] = {text[0], text[1], '\0'};
        hu_str_2_hex(pair, &byte);
        text += text[2] == ':' ? 3 : 2;
    }
    return EOC_OK;
}

int swHWAddrGet(const char* interface, uint8_t* out) {
    if (!interface || !out) return EOC_BAD_ARGUMENT;
    const Descriptor socket = open_socket(AF_INET, SOCK_STREAM, 0);
    const std::optional<Mac> mac = socket ? interface_mac(socket.get(), interface) : std::nullopt;
    if (!mac) {
        puts(socket ? "get hardware address error." : "open sock error.");
        return -1;
    }
    std::ranges::copy(*mac, out);
    return 1;
}
