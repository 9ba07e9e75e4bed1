// The fields of a PIB by name, and an image that cannot be read or written past its end.
#pragma once

#include <eoc/pib.h>

#include <optional>

#include "common/bytes.h"
#include "common/mac.h"

namespace eoc::pib {

/// Major and minor version as one number that can be compared.
constexpr int version(int major, int minor) { return major << 8 | minor; }

template <class Value>
struct Field {
    size_t offset;
    int since = 0;  ///< the first version that has it

    constexpr size_t end() const { return offset + sizeof(Value); }
};

using Name = std::array<char, 64>;

inline constexpr Field<uint32_t> checksum{offsetof(pib_header, checksum)};

// What the factory gave this one device.
inline constexpr Field<Mac> mac{12};
inline constexpr Field<std::array<uint8_t, 16>> factory_value1{18};
inline constexpr Field<Name> manufacturer{36};
inline constexpr Field<std::array<uint8_t, 16>> factory_value2{100};

inline constexpr Field<Name> model{116};
inline constexpr Field<Name> user_text{180};
inline constexpr Field<uint8_t> auto_upgradable{255};
inline constexpr Field<uint8_t> is_clt{257};

inline constexpr Field<uint8_t> override_defaults{492};
inline constexpr Field<uint8_t> igmp_flags{493};
inline constexpr Field<uint8_t> unicast_priority{524};
inline constexpr Field<uint8_t> igmp_multicast_priority{525};
inline constexpr Field<uint8_t> igmp_priority{526};
inline constexpr Field<uint8_t> multicast_broadcast_priority{527};

using VlanRules = std::array<uint8_t, 300>;
inline constexpr Field<uint32_t> vlan_rules_in_force{556};
inline constexpr Field<VlanRules> vlan_rules{784};
inline constexpr Field<uint16_t> vlan_tag{864};  ///< inside the rules; big-endian

inline constexpr Field<uint8_t> ignore_t_bit_in_group_id{7833, version(3, 0)};
inline constexpr Field<uint16_t> report_to_nonquerier_host{7834, version(3, 0)};
inline constexpr Field<uint32_t> group_membership_interval{7836, version(3, 0)};

inline constexpr Field<uint32_t> up_link_rate{8000, version(3, 3)};
inline constexpr Field<uint32_t> down_link_rate{8004, version(3, 3)};
inline constexpr Field<uint8_t> snid{8008};
inline constexpr Field<uint8_t> mitigate{8012, version(3, 3)};
inline constexpr Field<uint32_t> correlation_threshold{8013, version(3, 3)};
inline constexpr Field<uint32_t> output_level{8017, version(3, 3)};
inline constexpr Field<uint8_t> mac_limit{8157, version(3, 3)};

/// `Byte` is uint8_t, or const uint8_t for an image that is only read; the constructor's argument tells.
template <class Byte>
class Image {
public:
    Image(Byte* image, size_t size) : bytes_(image, size) {}

    /// As long as its header says. A null image has no fields.
    explicit Image(Byte* image) : Image(image, image ? Image(image, sizeof(pib_header)).header().length : 0) {}

    /// All zero when the image is too short for one.
    pib_header header() const { return Reader(bytes_).get<pib_header>(); }

    /// Nothing when the image is too short or too old for the field.
    template <class Value>
    std::optional<Value> get(Field<Value> field) const {
        if (!has(field)) return std::nullopt;
        return Reader(bytes_).skip(field.offset).template get<Value>();
    }

    /// False, with nothing changed, when the image is too short or too old for the field.
    template <class Value>
    bool set(Field<Value> field, const std::type_identity_t<Value>& value) const {
        return has(field) && Writer(bytes_).skip(field.offset).put(value).ok();
    }

private:
    template <class Value>
    bool has(Field<Value> field) const {
        const pib_header head = header();
        return field.end() <= bytes_.size() && version(head.major_version, head.minor_version) >= field.since;
    }

    std::span<Byte> bytes_;
};

}  // namespace eoc::pib
