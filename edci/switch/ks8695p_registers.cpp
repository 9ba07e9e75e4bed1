// Registers, port fields and the VLAN table, with the ports numbered from 0.
#include "edci/switch/ks8695p.h"

using namespace eoc;
using namespace eoc::ks8695p;

namespace {

constexpr char write_failed[] = "**ERR** ks8695p : write port register **FAILED** !";
constexpr char null_argument[] = "**ERR** ks8695p : param **INVALID (NULL)** !";

int write_field(const Field& field, uint32_t value) {
    const Lock lock(switch_mutex);
    const std::optional<uint32_t> old = read_register(field.reg, Failures::logged);
    if (!old) {
        return logger.fail(failed, "**ERR** ks8695p : read port register **FAILED** !", "ks8695p_ReadReg", field.reg);
    }
    if (gw_ks8695p_WriteReg(field.reg, field.replaced(*old, value)) != EOC_OK) {
        return logger.fail(failed, write_failed, "ks8695p_WriteReg", field.reg);
    }
    return EOC_OK;
}

int check_port(const char* operation, uint32_t port) {
    if (port < KS8695P_PORTS) return EOC_OK;
    return logger.fail(EOC_BAD_ARGUMENT, "**ERR** ks8695p : port index **INVALID** !", operation, port);
}

int write_port_field(const char* operation, PortField field, uint32_t port, uint32_t value) {
    if (const int result = check_port(operation, port)) return result;
    return write_field(field(port), value);
}

}  // namespace

int gw_ks8695p_ReadReg(uint32_t reg, uint32_t* value) {
    const std::optional<uint32_t> read = read_register(reg, Failures::logged);
    if (!read) return failed;
    give(value, *read);
    return EOC_OK;
}

int gw_ks8695p_WriteReg(uint32_t reg, uint32_t value) { return write_register(reg, value, Failures::logged); }

int gw_ks8695p_WriteRegBits(uint32_t reg, uint32_t value, uint32_t first, uint32_t width) {
    return write_field({reg, first, width}, value);
}

int gw_ks8695p_SetVLANTableEntry(uint8_t entry, uint32_t vlan_id, const uint8_t members[KS8695P_PORTS]) {
    constexpr char operation[] = "ks8695p_SetVLANTableEntry";
    if (entry >= KS8695P_VLAN_ENTRIES) {
        return logger.fail(EOC_BAD_ARGUMENT, "**ERR** ks8695p : VLAN entry index **INVALID** !", operation, entry);
    }
    if (!members) return logger.fail(EOC_BAD_ARGUMENT, null_argument, operation, 0);
    uint32_t member_bits = 0;
    for (uint32_t port = 0; port < KS8695P_PORTS; ++port) member_bits |= shifted(members[port] != 0, port);

    const Lock lock(switch_mutex);
    if (logger.check(gw_ks8695p_WriteReg(seiadl, vlan_entry(entry, vlan_id, member_bits)),
                     "**ERR** ks8695p : write SEIADL(0xE85C) register **FAILED** !", "ks8695p_WriteReg")) {
        return failed;
    }
    return logger.check(gw_ks8695p_WriteReg(seiac, write_vlan_entry + entry),
                        "**ERR** ks8695p : write SEIAC(0xE850) register **FAILED** !", "ks8695p_WriteReg");
}

int gw_ks8695p_SetPortTagInsertOption(int port, int on) {
    return write_port_field(__func__, tag_insertion, port, on != 0);
}

int gw_ks8695p_SetPortTagRemoveOption(int port, int on) {
    return write_port_field(__func__, tag_removal, port, on != 0);
}

int gw_ks8695p_SetPortQosLevel(int port, int level) { return write_port_field(__func__, qos_level, port, level); }

int gw_ks8695p_SetPortPriorityEnable(int port, int on) {
    return write_port_field(__func__, priority_enable, port, on ? ~0U : 0);
}

int gw_ks8695p_SetPortVlan_Reg(const ks8695p_port_vlan* settings) {
    if (!settings) return logger.fail(EOC_BAD_ARGUMENT, null_argument, __func__, 0);
    if (const int result = check_port(__func__, settings->port)) return result;
    const struct {
        PortField field;
        uint32_t value;
        const char* name;
    } steps[] = {
        {pvid, settings->pvid, "gw_ks8695p_SetPortVlan_Reg - PORT VID"},
        {membership, settings->cross_talk, "gw_ks8695p_SetPortVlan_Reg - MEMBERSHIP"},
        {tag_insertion, settings->tag_enable != 0, "gw_ks8695p_SetPortVlan_Reg - TAG INSERTION"},
    };

    const Lock lock(switch_mutex);
    for (const auto& [field, value, name] : steps) {
        if (write_field(field(settings->port), value) != EOC_OK) return logger.fail(failed, write_failed, name, value);
    }
    return EOC_OK;
}
