// What the register functions of a CNU's switch share: fields with a name, which setter and getter both go through.
#pragma once

#include <eoc/cnu_switch.h>

#include "common/logger.h"
#include "edci/platform/channel.h"
#include "edci/switch/cnu_terms.h"

namespace eoc::rtl8306 {

inline constexpr Logger logger{"switch_rtl8306_conf"};

inline constexpr uint32_t last_phy = 6;
inline constexpr uint32_t last_port = all_ports - 1;

constexpr uint32_t phy_of(uint32_t port) { return port == last_port ? last_phy : port; }

/// `width` bits of a register, from `bit` upward.
struct Field {
    uint32_t phy;
    uint32_t reg;
    uint32_t page;
    uint32_t bit = 0;
    uint32_t width = 1;
    bool off = false;  ///< a single bit that is set while its setting is off

    constexpr uint16_t mask() const { return ((1U << width) - 1) << bit; }
    constexpr uint16_t encode(uint32_t value) const { return (off ? uint32_t{value == 0} : value) << bit & mask(); }
    constexpr uint32_t decode(uint32_t data) const { return ((off ? ~data : data) & mask()) >> bit; }
};

constexpr Field whole_register(uint32_t phy, uint32_t reg, uint32_t page) { return {phy, reg, page, 0, 16}; }

/// Appends a command for the field's bits with the register's data as it stands, also outside the field.
int append_data(Session* session, const Field& field, uint32_t data);

/// Appends a command that sets the field, with zeros in the data's other bits.
int append(Session* session, const Field& field, uint32_t value);

/// The same with ones there. The switch ends up alike, but the stored commands of some fields have this form.
int append_among_ones(Session* session, const Field& field, uint32_t value);

/// Reads the field from the switch. `value` must be given, and is unchanged after a failure.
int read(Session* session, const Field& field, uint32_t* value);

/// The same for the whole register that the field lies in.
int read_data(Session* session, const Field& field, uint32_t* data);

}  // namespace eoc::rtl8306
