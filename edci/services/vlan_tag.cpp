// The thread that sends the box's own frames once more, tagged with the management VLAN.
#include <eoc/headend_tables.h>
#include <eoc/vlan_tag.h>

#include "common/lock.h"
#include "common/logger.h"
#include "common/shell.h"
#include "common/thread.h"
#include "common/vlan.h"
#include "edci/platform/channel.h"
#include "edci/platform/interface.h"
#include "edci/services/ethernet.h"

using namespace eoc;

namespace {

constexpr Logger logger{"vlan_tag"};

constexpr int failed = -1;
constexpr int no_sending_socket = 1;

constexpr size_t shortest_frame = 21;

// Leaves room for the tag in a full-sized segment.
constexpr char clamp_segment_size[] =
    "/sbin/iptables -t mangle -A PREROUTING -i eth1 -p tcp -m tcp --tcp-flags SYN,RST SYN -j TCPMSS --set-mss 1400";

int g_manege_vlan = 0;
Mac deviceMacAddr{};

Mutex sending_socket_mutex;
int sendVlanSockFd = -1;

std::optional<int> head_end_index() {
    return interface_index(open_socket(AF_INET, SOCK_DGRAM, 0).get(), head_end_interface);
}

/// The copies come by here too, and the chips' management messages have to stay untagged.
bool needs_tagged_copy(Bytes frame) {
    Reader reader(frame);
    const auto source = reader.skip(sizeof(Mac)).get<Mac>();
    const auto type = reader.get_big_endian<uint16_t>();
    return frame.size() >= shortest_frame && source == deviceMacAddr && type != ETHERTYPE_VLAN &&
           type != homeplug_ethertype;
}

void tag_next_frame(const Descriptor& capture, int vlan) {
    uint8_t buffer[frame_buffer_size];
    const ssize_t whole_length = recv(capture.get(), buffer, sizeof buffer, MSG_TRUNC);
    if (whole_length <= 0 || whole_length > std::ssize(buffer)) return;

    const Bytes frame(buffer, whole_length);
    if (vlan == 0 || !needs_tagged_copy(frame)) return;
    uint8_t room[frame_buffer_size + vlan_tag_size];
    const Bytes copy = insert_vlan_tag(frame, vlan, room);
    sw_send_packet(copy.data(), static_cast<int>(copy.size()));
}

}  // namespace

int port_link_thread_create() {
    ks8695_port_elem port{};
    if (tuvo_switch_ks8695_get_port_elem(TUVO_MANAGEMENT_PORT, &port) != EOC_OK) return failed;
    if (port.vlan_id == 0) return EOC_OK;
    if (port.vlan_id > highest_vlan_in_bitmap) return failed;

    run_shell(clamp_segment_size);
    g_manege_vlan = static_cast<int>(port.vlan_id);
    pthread_t thread{};
    return start_thread(thread, get_port_link, &g_manege_vlan) == 0 ? EOC_OK : failed;
}

void* get_port_link(void* vlan_id) {
    const int vlan = vlan_id ? *static_cast<const int*>(vlan_id) : 0;
    logger.common("mange vlan------------", vlan);

    const Descriptor capture = open_socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
    if (!capture) {
        perror("socket");
        return nullptr;
    }
    const std::optional<int> index = head_end_index();
    get_iface_mac(head_end_interface);
    if (!index || !LinkAddress(ETH_P_ALL, *index).bind_socket(capture.get())) return nullptr;

    while (true) tag_next_frame(capture, vlan);
}

int get_iface_mac(const char* name) {
    const Descriptor any = open_socket(AF_INET, SOCK_DGRAM, 0);
    if (!any || !name) return failed;
    if (const std::optional<Mac> mac = interface_mac(any.get(), name)) deviceMacAddr = *mac;
    return EOC_OK;
}

int create_mme_socket() {
    const Lock lock(sending_socket_mutex);
    if (sendVlanSockFd < 0) sendVlanSockFd = open_socket(AF_PACKET, SOCK_RAW, htons(ETHERTYPE_VLAN)).release();
    if (sendVlanSockFd >= 0) return EOC_OK;
    printf("\r\nsendSockFd error.\r\n");
    return no_sending_socket;
}

int sw_send_packet(const uint8_t* frame, int length) {
    if (create_mme_socket() != EOC_OK || !frame || length <= 0) return EOC_OK;
    if (const std::optional<int> index = head_end_index()) {
        LinkAddress(ETHERTYPE_VLAN, *index, PACKET_OUTGOING).send_from(sendVlanSockFd, Bytes(frame, length));
    }
    return EOC_OK;
}
