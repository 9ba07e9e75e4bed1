// The head-end switch as text.
#include <eoc/text.h>

#include <string_view>

#include "common/text.h"
#include "edci/switch/ks8695p.h"

using namespace eoc;
using namespace eoc::ks8695p;

namespace {

constexpr char default_register_dump[] = "/syscfg/ks8695p_reg_dump.txt";
constexpr uint32_t register_bits = 32;

/// Prints the result of `get`, then the words of the record in their order.
template <class Record>
void dump_group(FILE* file, int (*get)(Record*), const char* format, Record record = {}) {
    const int result = get(&record);
    int word[sizeof(ks8695p_basic_conf) / sizeof(int)]{};
    static_assert(sizeof record <= sizeof word);
    std::memcpy(word, &record, sizeof record);
    fprintf(file, format, result, word[0], word[1], word[2], word[3], word[4], word[5], word[6], word[7]);
}

void dump_global_groups(FILE* file) {
    dump_group(file, gw_ks8695p_Get_SwitchBasConf,
               "==>> SW BAS CONF[%d] >> no IEEE AN: %d, TPID mode: %d, no TX/RX 8021X FC: %d/%d, huge packet: %d, "
               "802.1Q VLAN enable: %d, MII 10BT: %d, NULL VID: %d\n");
    dump_group(file, gw_ks8695p_Get_SwitchAdvCtrl,
               "==>> SW ADV CTRL[%d] >> FC fair: %d, len check: %d, fast aging: %d, BSP: %d, prio scheme: %d\n");
    dump_group(file, gw_ks8695p_Get_SwitchSniffMirr,
               "==>> SW ADV MIRROR [%d] >> SNIF port: %d, TX mirror port: %d, RX mirror port: %d, SINF mode: %d, "
               "IGMP snoop: %d\n");
    dump_group(file, gw_ks8695p_Get_SwitchAdvThreshold,
               "==>> SW ADV THRSH[%d] >> 802.1P prio base: %d, BSP ratio: %d\n");
}

void dump_port_groups(FILE* file, uint32_t port) {
    dump_group(file, gw_ks8695p_Get_PortVLAN,
               "-->> PORT VLAN ATTR[%d] >> [%d], PVID: %d, tag enable: %d, cross talk flag: %d\n", {.port = port});
    dump_group(file, gw_ks8695p_Get_PortPriority,
               "-->> PORT PRIO ATTR[%d] >> [%d], TOS: %d, 802.1Q: %d, high prio: %d, prio enable: %d, "
               "tag removal: %d, storm protect: %d\n",
               {.port = port});
    dump_group(file, gw_ks8695p_Get_PortRate,
               "-->> PORT RATE ATTR[%d] >> [%d], TX_RX: %d, L RC mask: %d, H RC mask: %d, DIF RC enable: %d, "
               "L RC enable: %d, H RC enable: %d\n",
               {.port = port});
    fputs("----------------\n", file);
}

void dump_port_registers(FILE* file) {
    constexpr uint32_t of_outer_port = 3, of_last_port = 4;
    fputs("---- ports (1-4) config registers ----\n", file);
    for (uint32_t number = 0; number < of_outer_port; ++number) {
        for (uint32_t port = 0; port < outer_ports; ++port) {
            gw_ks8695p_DumpRegisterVal(port_register(port, number), file);
        }
    }
    fputs("---- ports (5) config registers ----\n", file);
    for (uint32_t number = 0; number < of_last_port; ++number) {
        gw_ks8695p_DumpRegisterVal(port_register(KS8695P_PORTS - 1, number), file);
    }
}

int finish(FILE* file) { return fflush(file) == 0 && !ferror(file) ? EOC_OK : failed; }

}  // namespace

int gw_ks8695p_Dump_ConfigParam(const char* path) {
    if (!path) return EOC_BAD_ARGUMENT;
    const Lock lock(switch_mutex);
    const Stream dump = open_stream(path, "w");
    if (!dump) {
        return logger.fail(failed, "**ERR** ks8695p : dump config params ERROR, open dump file **FAILED** !", path,
                           errno);
    }
    FILE* file = dump.get();
    fputs("======== KS8695P config parameters DUMP ========\n", file);
    fputs("-------- switch global config parameters --------\n", file);
    dump_global_groups(file);
    fputs("-------- switch ports config parameters --------\n", file);
    for (uint32_t port = 0; port < KS8695P_PORTS; ++port) dump_port_groups(file, port);
    fputs("================================================\n", file);
    return finish(file);
}

int gw_ks8695p_DumpRegisters(const char* path) {
    if (!path) path = default_register_dump;
    const Lock lock(switch_mutex);
    const Stream dump = open_stream(path, "w");
    if (!dump) return logger.fail(failed, "%%ERR%% ks8695p : open REGISTERS dump file **FAILED** !", path, errno);
    FILE* file = dump.get();
    fputs("==== DUMP ks8695p switch registers ====\n", file);
    fputs("---- switch engine basic config registers ----\n", file);
    gw_ks8695p_DumpRegisterVal(engine_config_0, file);
    gw_ks8695p_DumpRegisterVal(engine_config_1, file);
    dump_port_registers(file);
    fputs("---- switch advance config registers ----\n", file);
    gw_ks8695p_DumpRegisterVal(advanced_config, file);
    fputs("---- VLAN table config ----\n", file);
    gw_ks8695p_DumpVALNTable(file);
    fputs("---- ---- ---- ---- ---- ----\n", file);
    return finish(file);
}

int gw_ks8695p_DumpRegisterVal(uint32_t reg, FILE* file) {
    if (!file) return EOC_BAD_ARGUMENT;
    // The number is shown in memory order: 0xE80C reads 0CE80000.
    char number[2 * sizeof reg + 1]{};
    hu_hex_2_str(bytes_of(reg).data(), sizeof reg, number);
    char bits[KS8695P_BIT_TEXT_SIZE] = "read register **ERROR** !";
    if (uint32_t value = 0; gw_ks8695p_ReadReg(reg, &value) == EOC_OK) gw_ks8695p_RegVal2String(value, bits);
    fprintf(file, "REG - 0x%s : %s\n", number, bits);
    return EOC_OK;
}

int gw_ks8695p_DumpVALNTable(FILE* file) {
    if (!file) return EOC_BAD_ARGUMENT;
    const Lock lock(switch_mutex);
    for (uint32_t entry = 0; entry < KS8695P_VLAN_ENTRIES; ++entry) {
        if (gw_ks8695p_WriteReg(seiac, read_vlan_entry + entry) == EOC_OK) {
            gw_ks8695p_DumpRegisterVal(seiadl, file);
        } else {
            fputs("REG - 0xE850 : write indirect register **ERROR** !\n", file);
        }
    }
    return EOC_OK;
}

int gw_ks8695p_RegVal2String(uint32_t value, char text[KS8695P_BIT_TEXT_SIZE]) {
    if (!text) return EOC_BAD_ARGUMENT;
    for (uint32_t bit = 0; bit < register_bits; ++bit) text[bit] = value >> bit & 1 ? '1' : '0';
    text[register_bits] = '\0';
    return EOC_OK;
}

uint32_t gw_ks8695p_String_2_bits(const char* text) {
    uint32_t value = 0;
    for (const char character : std::string_view(or_empty(text))) {
        if (character >= '0' && character <= '9') value = value << 1 | (character != '0');
    }
    return value;
}
