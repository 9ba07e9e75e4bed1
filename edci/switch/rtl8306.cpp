// The way to the registers of a CNU's switch: writes go into the command block, reads go to the CNU.
#include "edci/switch/rtl8306.h"

#include "edci/command/sequence.h"
#include "edci/platform/wait.h"

using namespace eoc;
using namespace eoc::rtl8306;

namespace {

constexpr uint32_t last_register = 31;
constexpr uint32_t last_bit = 15;

// Two bits of one register, which is there on every page, select the page.
constexpr uint8_t select_phy = 0;
constexpr uint8_t select_register = 16;
constexpr uint16_t select_mask = 0x8002;
constexpr uint16_t select_data[] = {0x0002, 0x8002, 0x0000, 0x8000};

constexpr bool is_register(uint32_t phy, uint32_t reg, uint32_t page) {
    return phy <= last_phy && reg <= last_register && page < std::size(select_data);
}

/// One MDIO message and the pause that the switch gets after it.
int transfer(Session* session, mdio_operation operation, uint8_t phy, uint8_t reg, uint16_t& data) {
    const int result = dcc_mdio_cmd(session, operation, phy, reg, &data);
    if (result == EOC_OK) delay_sleep1(1);
    return result;
}

int select_page_now(Session* session, uint32_t page) {
    uint16_t data = 0;
    if (const int result = transfer(session, MDIO_READ, select_phy, select_register, data)) return result;
    data = (data & ~select_mask) | select_data[page];
    return transfer(session, MDIO_WRITE, select_phy, select_register, data);
}

}  // namespace

namespace eoc::rtl8306 {

int append_data(Session* session, const Field& field, uint32_t data) {
    return rtl8306_setAsicPhyReg(session, field.phy, field.reg, field.page, data, field.mask());
}

int append(Session* session, const Field& field, uint32_t value) {
    return append_data(session, field, field.encode(value));
}

int append_among_ones(Session* session, const Field& field, uint32_t value) {
    return append_data(session, field, field.encode(value) | ~field.mask());
}

int read_data(Session* session, const Field& field, uint32_t* data) {
    return rtl8306_getAsicPhyReg(session, field.phy, field.reg, field.page, data);
}

int read(Session* session, const Field& field, uint32_t* value) {
    const int result = read_data(session, field, value);
    if (result == EOC_OK) *value = field.decode(*value);
    return result;
}

}  // namespace eoc::rtl8306

void delay_sleep1(uint32_t thousands) { spin(thousands); }

int rtl8306_setAsicPhyReg(Session* session, uint32_t phy, uint32_t reg, uint32_t page, uint16_t data, uint16_t mask) {
    if (!is_register(phy, reg, page)) return EOC_BAD_ARGUMENT;
    smiWrite(session, select_phy, select_register, select_data[page], select_mask);
    return smiWrite(session, phy, reg, data, mask);
}

int rtl8306_setAsicPhyRegBit(Session* session, uint32_t phy, uint32_t reg, uint32_t bit, uint32_t page,
                             uint32_t value) {
    return bit > last_bit || value > 1 ? EOC_BAD_ARGUMENT : append(session, {phy, reg, page, bit}, value);
}

int rtl8306_getAsicPhyReg(Session* session, uint32_t phy, uint32_t reg, uint32_t page, uint32_t* out) {
    if (!is_register(phy, reg, page) || !out) return EOC_BAD_ARGUMENT;
    const CommandLock lock(CommandLock::elsewhere);  // so that peer and page stay until the register is read
    if (!lock) return EOC_BUSY;

    uint16_t data = 0;
    if (const int result = select_page_now(session, page)) return result;
    if (const int result = transfer(session, MDIO_READ, phy, reg, data)) return result;
    *out = data;
    return EOC_OK;
}

int rtl8306_getAsicPhyRegBit(Session* session, uint32_t phy, uint32_t reg, uint32_t bit, uint32_t page, uint32_t* out) {
    return bit > last_bit ? EOC_BAD_ARGUMENT : read(session, {phy, reg, page, bit}, out);
}
