// The discovery thread and its announces.
#include <build_settings.h>
#include <eoc/headend_tables.h>

#include <bit>

#include "common/shell.h"
#include "common/thread.h"
#include "edci/platform/interface.h"
#include "edci/platform/settings.h"
#include "edci/platform/wait.h"
#include "edci/services/hxdp.h"

using namespace eoc;
using namespace eoc::hxdp;

constinit Announce hxdp::gHxdpPayload = std::bit_cast<Announce>(std::array<uint8_t, sizeof(Announce)>{});

namespace {

constexpr int gHxdp_T1 = 60;  // seconds between announces
constexpr int frame_wait_ms = 100;

constexpr char cannot_read_setting[] = "##ERR## Read config item FAIL !";

static_assert(sizeof build_settings::read_community <= sizeof(Community), "a community has at most 19 characters");
static_assert(sizeof build_settings::write_community <= sizeof(Community), "a community has at most 19 characters");

/// The announces' tag, or 0. A VLAN that is set later is announced, but the tag stays until the next start.
uint16_t manage_qovaz_vlan = 0;

/// A text that is no address, the empty one too, gives 255.255.255.255.
void store_address(Address& field, const char* text) { Writer(field.ipv4).put(inet_addr(text)); }

// The start.

void load_state_file() {
    if (!file_exists(state_path)) run_shell("/bin/touch /syscfg/net-snmp/etc/hxdp.conf");
    if (const Descriptor file = open_file(state_path, O_RDWR)) file.read_all(mutable_bytes_of(gHxdpPayload));
}

void take_address_at_start(Address& field, int id, const char* fallback) {
    char text[50]{};
    logger.check(read_setting(id, text, fallback), cannot_read_setting, "ECI_TUVO_IP_ADDR");
    store_address(field, text);
}

// Announces.

void fill_from_setting(std::span<char> field, int id, const char* fallback) {
    char text[HXDP_SETTING_SIZE]{};
    fill_field(field, get_conf_vale(id, text) == EOC_OK ? text : fallback);
}

void fill_identity(Announce& announce) {
    fill_from_setting(announce.manufacturer.value, EOC_CONF_MANUF_INFO, "PRN");
    fill_field(announce.technology.value, "HomeplugAV");
    fill_field(announce.model.value, "QZ-TUVO-MOD1-PalmRik");
    fill_from_setting(announce.hardware_version.value, EOC_CONF_HARD_VER, "V3.0");
    if (eoc_version_record record{}; get_version(&record) == EOC_OK) {
        std::ranges::copy(record.software_version, announce.software_version.value);
    }
    fill_from_setting(announce.serial_number.value, EOC_CONF_DEV_SN, "001");
    fill_field(announce.protocol_version.value, "1.0");
}

/// Brings the image's field up to date, and returns it as it is announced.
Address refresh_address(Address& field, int id) {
    char text[HXDP_SETTING_SIZE]{};
    get_conf_vale(id, text);
    store_address(field, text);
    return {.ipv4 = field.ipv4};
}

void fill_settings(Announce& announce) {
    announce.address.value = refresh_address(gHxdpPayload.address.value, EOC_CONF_LAN);
    announce.gateway.value = refresh_address(gHxdpPayload.gateway.value, EOC_CONF_GATEWAY);
    announce.netmask.value = refresh_address(gHxdpPayload.netmask.value, EOC_CONF_LANMASK);

    ks8695_port_elem port{};
    tuvo_switch_ks8695_get_port_elem(TUVO_MANAGEMENT_PORT, &port);
    announce.vlan.value = gHxdpPayload.vlan.value = big_endian(port.vlan_id);

    announce.read_community.value = gHxdpPayload.read_community.value;
    announce.write_community.value = gHxdpPayload.write_community.value;
}

void send_announce(int socket) {
    uint8_t frame[HXDP_TAGGED_ANNOUNCE_SIZE];
    const bool tagged = manage_qovaz_vlan != 0;
    if ((tagged ? raw_ptk_create1 : raw_ptk_create)(socket, frame) == HXDP_FAILED) return;
    sendto_raw_packet(socket, frame, tagged ? HXDP_TAGGED_ANNOUNCE_SIZE : HXDP_ANNOUNCE_SIZE);
}

}  // namespace

int hxdp_pthread() {
    const auto body = [](void*) -> void* {
        hxdp_main();
        return nullptr;
    };
    pthread_t thread{};
    const int error = start_thread(thread, body);
    return error == 0 ? EOC_OK : logger.fail(HXDP_FAILED, "hxdp thread start fail", "pthread_create", error);
}

int hxdp_main() {
    Mac own_mac{};
    const Descriptor socket(raw_socket_created(head_end_interface, HXDP_ETHERTYPE, own_mac.data()));
    if (!socket) return HXDP_FAILED;

    uint32_t last_announce = now();
    logger.common("start init_hxdp_packet", 0);
    init_hxdp_packet();

    while (true) {
        const int ready = wait_for(socket.get(), POLLIN, frame_wait_ms);
        if (ready < 0) {
            const char* reason = strerror(errno);
            logger.common("select(max_num + 1, &read_fds, NULL, NULL, &timeout)", ready);
            logger.common(reason, ready);
            continue;
        }
        if (ready > 0) {
            // "收到报文": frame received
            logger.common("--\xCA\xD5\xB5\xBD\xB1\xA8\xCE\xC4------", 1);
            receiv_raw_packet(socket.get(), own_mac.data());
        }
        if (is_due(last_announce, gHxdp_T1)) {
            last_announce = now();
            send_announce(socket.get());
        }
    }
}

int init_hxdp_packet() {
    load_state_file();

    ks8695_port_elem port{};
    const int result = tuvo_switch_ks8695_get_port_elem(TUVO_MANAGEMENT_PORT, &port);
    logger.check(result, cannot_read_setting, "READ MANAGE PVID ERR");
    manage_qovaz_vlan = port.vlan_id;
    gHxdpPayload.vlan.value = big_endian(manage_qovaz_vlan);

    take_address_at_start(gHxdpPayload.address.value, EOC_CONF_LAN, "192.168.1.6");
    take_address_at_start(gHxdpPayload.netmask.value, EOC_CONF_LANMASK, "255.255.255.0");
    take_address_at_start(gHxdpPayload.gateway.value, EOC_CONF_GATEWAY, "192.168.1.1");

    set_text(gHxdpPayload.read_community.value, build_settings::read_community);
    set_text(gHxdpPayload.write_community.value, build_settings::write_community);
    return EOC_OK;
}

int raw_ptk_create(int socket, uint8_t frame[HXDP_ANNOUNCE_SIZE]) {
    const std::optional<Mac> own_mac = read_own_mac(socket);
    if (!own_mac || !frame) return HXDP_FAILED;

    Announce announce;
    announce.source = announce.mac.value = *own_mac;
    fill_identity(announce);
    fill_settings(announce);
    std::ranges::copy(bytes_of(announce), frame);
    return Announce::message_length;
}

int raw_ptk_create1(int socket, uint8_t frame[HXDP_TAGGED_ANNOUNCE_SIZE]) {
    uint8_t untagged[HXDP_ANNOUNCE_SIZE];
    if (!frame || raw_ptk_create(socket, untagged) == HXDP_FAILED) return HXDP_FAILED;
    insert_vlan_tag(untagged, manage_qovaz_vlan, {frame, HXDP_TAGGED_ANNOUNCE_SIZE});
    return Announce::message_length;
}

int get_conf_vale(int id, char* out) {
    if (!out) return HXDP_FAILED;
    char text[HXDP_SETTING_SIZE]{};
    const int result = read_setting(id, text, "");
    if (result != EOC_OK) return logger.fail(HXDP_FAILED, cannot_read_setting, "ECI_TUVO_MANUF_INFO", result);
    std::ranges::copy(text, out);
    return EOC_OK;
}
