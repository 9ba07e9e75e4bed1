// The text of the configuration files, through their parser and through those who use the values.
#include <eoc/clt_list.h>
#include <eoc/config.h>
#include <eoc/control_queue.h>
#include <eoc/hxdp.h>

#include "sim/box/box.h"
#include "tests/fuzz/fuzz.h"

using namespace fuzz;

namespace {

constexpr const char* paths[] = {"/syscfg/sysconfig", "/syscfg/eoc_snmp.conf", "/syscfg/net-snmp/etc/snmo.conf"};

int raw_socket;

// The count that the reader returns goes straight to the writer, so a list taken from damaged text
// is also written back.
void use_values() {
    char clts[EOC_MAX_CLTS][EOC_REG_CLT_TEXT_SIZE]{};
    save_clt_reg_conf(clts, read_clt_reg_conf(clts));
    char hosts[EOC_TRAP_HOSTS][EOC_TRAP_HOST_SIZE]{};
    get_trap_ip_conf(hosts);
    _clt_list_create_empty_tbl_ram();
    dev_auto_clean_white_operation();
    // Empties the control queue, so that no order is carried over into the next input.
    _free_dcl();

    uint8_t announce[HXDP_ANNOUNCE_SIZE];
    init_hxdp_packet();
    raw_ptk_create(raw_socket, announce);
}

// Holds whatever the file contained before, be it an unclosed section or a line of excessive
// length. `value` has room for "new" and its terminator.
void set_and_read_back(int id) {
    char value[8]{};
    require(set_eoc_conf(id, "new") == EOC_OK, "any file takes a setting");
    require(get_eoc_conf(id, value, sizeof value, "") == EOC_OK && value == std::string("new"), "a setting is kept");
}

}  // namespace

Seeds fuzz::start() {
    // Opened once and kept for every input, since only the settings change between announces.
    raw_socket = raw_socket_created(BOX_NEAR_END, HXDP_ETHERTYPE, nullptr);
    return {
        "# The box\r\n[IP]\r\nLAN=10.0.0.2\r\nLANMASK = 255.0.0.0\nGATEWAY=10.0.0.1\n[unclosed\n",
        "[TRAP]\nPRI_HOST=1.1.1.1|2.2.2.2|3|4|5|6\nCOMMUNITY=a=b\n[EOC_CONF]\nREG_CLT=02:C1:00:00:00:01|b|c|d|e|\n",
        "[TUVO]\nMANUF_INFO=maker\nHARD_VER=V3\nDEV_SN=001\n[TUVO_RF_DEF]\nMAX_LINK=64\nOUT_LEV=-1\nUP_END_FREQ=30\n",
        "[THRESHOLD]\nSNR_LOW=1\nATT_HIGH=24\nFEC_HIGH=0\n",
        "com2sec mynetwork 0.0.0.0/0     one\n  COM2SEC mynetwork 0.0.0.0/0     two",
        "[" + Bytes(200, 's') + "]\n" + Bytes(200, 'k') + "=" + Bytes(700, 'v'),
    };
}

void fuzz::run(Input input) {
    const Bytes text = rest_of(input);
    // The same text goes to each path, so an input need not say which file it is meant for.
    for (const char* path : paths) write_file(path, text);
    use_values();
    // Setting comes after reading, because it rewrites the files that the readers should meet with
    // the input's text.
    set_and_read_back(EOC_CONF_LAN);
    set_and_read_back(EOC_CONF_TRAP_COMMUNITY);
    write_public("new", 2);
}
