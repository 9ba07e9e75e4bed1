// What a management station's set request does to the box.
#include <eoc/headend_tables.h>

#include "common/replacement.h"
#include "common/shell.h"
#include "common/vlan.h"
#include "edci/platform/interface.h"
#include "edci/platform/settings.h"
#include "edci/services/hxdp.h"

using namespace eoc;
using namespace eoc::hxdp;

namespace {

// Addresses. What goes into a command is written here from four bytes, so neither a frame nor a file can change one.

using Dotted = Text<INET_ADDRSTRLEN>;
using Command = Text<96>;

Dotted dotted(const std::array<uint8_t, 4>& ipv4) {
    return Dotted::format("%d.%d.%d.%d", ipv4[0], ipv4[1], ipv4[2], ipv4[3]);
}

void save_address(int id, const char* text) {
    if (write_setting(id, text) != EOC_OK) printf("Save Ip address failure \n");
}

void use_address(const char* text) {
    save_address(EOC_CONF_LAN, text);
    run_shell(Command::format("/sbin/ifconfig %s  %s", head_end_interface, text).c_str());
}

void use_netmask(const char* text) {
    save_address(EOC_CONF_LANMASK, text);
    run_shell(Command::format("/sbin/ifconfig %s netmask %s", head_end_interface, text).c_str());
}

void use_gateway(const char* text) {
    char saved[128]{};
    read_setting(EOC_CONF_GATEWAY, saved, "");
    if (std::array<uint8_t, 4> old{}; inet_pton(AF_INET, saved, old.data()) == 1) {
        run_shell(Command::format("/sbin/route del default gw %s", dotted(old).c_str()).c_str());
    }
    run_shell(Command::format("/sbin/route add default gw %s dev %s", text, head_end_interface).c_str());
    write_setting(EOC_CONF_GATEWAY, text);
}

void take_address(const HxdpTlv& tlv, Address& field, const char* heading, void (*use)(const char* text)) {
    const std::optional<Address> address = tlv.address();
    if (!address) return;
    field = *address;
    const Dotted text = dotted(field.ipv4);
    logger.common(heading, 1);
    logger.common(text.c_str(), 1);
    use(text.c_str());
}

// The management VLAN.

int put_port_into_vlan(tuvo_switch_table* table, void* context) {
    const uint16_t vlan = *static_cast<const uint16_t*>(context);
    ks8695_port_elem port = table->ports[TUVO_MANAGEMENT_PORT];
    port.vlan_id = port.pvid = vlan;
    if (vlan == 0) {
        clear(port.vlan_map);
    } else {
        add_to_bitmap(port.vlan_map, vlan);
    }
    return tuvo_switch_ks8695_set_port_elem(TUVO_MANAGEMENT_PORT, &port);
}

void take_vlan(const HxdpTlv& tlv) {
    std::optional<uint16_t> vlan = tlv.vlan();
    if (!vlan) return;
    if (*vlan > highest_vlan) return logger.error("##ERR## management VLAN out of range !", "", *vlan);

    gHxdpPayload.vlan.value = big_endian(*vlan);
    logger.common("-MANAGE VLAN--", *vlan);
    logger.check(tuvo_switch_ks8695_change(put_port_into_vlan, &*vlan), "##ERR## Save management VLAN FAIL !", "");
}

// Communities. They are secrets, so the logs say only that one came.

bool take_community(const HxdpTlv& tlv, Community& field, const char* heading) {
    const Community community = tlv.community();
    if (has_line_break(text_of(community))) {
        logger.error("##ERR## community holds a line break !", "", tlv.type);
        return false;
    }
    field = community;
    logger.common(heading, 1);
    return true;
}

void take_read_community(const HxdpTlv& tlv) {
    Community& field = gHxdpPayload.read_community.value;
    if (!take_community(tlv, field, "-- read community---- ") || text_of(field).empty()) return;
    write_setting(EOC_CONF_TRAP_COMMUNITY, Text<sizeof field + 1>(text_of(field)).c_str());
}

void apply_tlv(const HxdpTlv& tlv) {
    switch (tlv.type) {
        case set_address: take_address(tlv, gHxdpPayload.address.value, "-- IP ADDR---- ", use_address); break;
        case set_vlan: take_vlan(tlv); break;
        case set_gateway: take_address(tlv, gHxdpPayload.gateway.value, "-- gateway ", use_gateway); break;
        case set_netmask: take_address(tlv, gHxdpPayload.netmask.value, "--- mask--- ", use_netmask); break;
        case set_read_community: take_read_community(tlv); break;
        case set_write_community:
            take_community(tlv, gHxdpPayload.write_community.value, "-- write community---- ");
            break;
        default: break;
    }
}

void save_state_file() {
    Replacement file(state_path);
    file.write(bytes_of(gHxdpPayload));
    if (!file.commit()) logger.error("##ERR## Save HXDP state FAIL !", state_path, errno);
}

}  // namespace

int receiv_raw_packet(int socket, const uint8_t* own_mac) {
    if (socket < 0 || !own_mac) return HXDP_FAILED;
    uint8_t frame[frame_buffer_size];
    const ssize_t length = recv(socket, frame, sizeof frame, MSG_DONTWAIT);
    if (length <= 0) return EOC_OK;

    const auto station = Reader({own_mac, sizeof(Mac)}).get<Mac>();
    if (const std::optional<Bytes> message = message_for(station, Bytes(frame, length))) {
        HXDPProcessPacket(message->data(), static_cast<int>(message->size()));
    }
    return EOC_OK;
}

int HXDPProcessPacket(const uint8_t* message, int length) {
    if (!message || length < 0) return HXDP_FAILED;
    const std::optional<Message> decoded = decode_message(Bytes(message, length));
    if (!decoded) return HXDP_FAILED;

    if (decoded->op_code == op_set) {
        decoded->for_each_tlv(apply_tlv);
        save_state_file();
    }
    return EOC_OK;
}
