// What a PIB tells about its device, and the settings that are changed in it.
#include "common/text.h"
#include "edci/command/pib_image.h"

using namespace eoc;

namespace {

// An 802.1Q tag.
constexpr int priority_shift = 13;
constexpr uint16_t vlan_id_mask = 0xFFF;

enum IgmpFlag : uint8_t { all_system_queries_flag = 1, group_specific_queries_flag = 2, forward_unknown_flag = 4 };

constexpr uint32_t rules_in_force = 2;

/// The chip's three rules for a tagged cable port, of 100 bytes each. Only the tag in the first differs between PIBs.
constexpr pib::VlanRules cable_port_rules = [] {
    pib::VlanRules rules{};
    const auto put = [&rules](size_t offset, std::initializer_list<uint8_t> bytes) {
        std::ranges::copy(bytes, rules.begin() + offset);
    };
    put(0, {0x22, 0x01, 0x01, 0x00, 0xE5, 0x00, 0x00, 0x00, 0x01});
    put(76, {0x02, 0x00, 0x81, 0x00});  // the tag follows
    put(100, {0x21, 0x01, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01});
    put(200, {0x04, 0x0F, 0x00, 0x00, 0xFF});
    put(276, {0x01, 0x00, 0x02, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    for (const size_t offset : {28, 52, 128, 152, 228, 252}) put(offset, {0xFF});
    for (const size_t offset : {186, 286}) {
        put(offset, {0x19, 0x01, 0x98, 0x3F, 0x34, 0x01, 0x80, 0x3F, 0x34, 0x01, 0xD0, 0x16, 0x09, 0x00});
    }
    return rules;
}();

/// The order of di_elem's `mitigation` and `cable_rate`.
enum Mitigation { mitigation_enabled, mitigation_power_mode, mitigation_output_level };
enum Link { up, down };

uint8_t power_mode(uint32_t correlation_threshold) {
    constexpr uint32_t mode1_threshold = 1227;
    constexpr uint32_t mode2_threshold = 5016;
    if (correlation_threshold == mode1_threshold) return 1;
    return correlation_threshold == mode2_threshold ? 2 : 0;
}

using ConstImage = pib::Image<const uint8_t>;

void extract_identity(const ConstImage& image, di_elem& device) {
    if (const auto is_clt = image.get(pib::is_clt)) device.role = *is_clt == 1 ? DI_ROLE_CLT : DI_ROLE_CNU;
    if (const pib_header header = image.header(); header.length != 0) {
        device.pib_major = header.major_version;
        device.pib_minor = header.minor_version;
    }
    if (const auto model = image.get(pib::model)) {
        set_text(device.model, text_of(*model));
        set_text(device.user_text1, text_of(*model));
    }
    if (const auto text = image.get(pib::user_text)) set_text(device.user_text2, text_of(*text));
    if (const auto text = image.get(pib::manufacturer)) set_text(device.manufacturer, text_of(*text));
}

void extract_vlan_rule(const ConstImage& image, di_elem& device) {
    if (const auto stored = image.get(pib::vlan_tag)) {
        const uint16_t tag = __builtin_bswap16(*stored);
        device.rule_vlan_id = tag & vlan_id_mask;
        device.rule_vlan_priority = tag >> priority_shift;
    }
    if (const auto in_force = image.get(pib::vlan_rules_in_force)) device.rule_present = *in_force != 0;
}

void extract_limits(const ConstImage& image, di_elem& device) {
    if (const auto rate = image.get(pib::up_link_rate)) device.cable_rate[up] = *rate;
    if (const auto rate = image.get(pib::down_link_rate)) device.cable_rate[down] = *rate;
    if (const auto enabled = image.get(pib::mitigate)) device.mitigation[mitigation_enabled] = *enabled;
    if (const auto threshold = image.get(pib::correlation_threshold)) {
        device.mitigation[mitigation_power_mode] = power_mode(*threshold);
    }
    if (const auto level = image.get(pib::output_level)) device.mitigation[mitigation_output_level] = *level;
    if (const auto limit = image.get(pib::mac_limit)) device.mac_limit = *limit;
}

void give_part(char* out, std::string_view part) {
    if (out) std::ranges::copy(take(part, sizeof(pib::Name)), out);
}

/// Hands out what stands before the first "&&" and leaves in `text` what follows it. False when there is none.
bool split_part(std::string_view& text, char* out) {
    constexpr std::string_view separator = "&&";
    const size_t length = text.find(separator);
    if (length == std::string_view::npos) return false;
    give_part(out, take(text, length));
    text = drop(text, length + separator.size());
    return true;
}

}  // namespace

void pib_extract_dev_info(const uint8_t* image, di_elem* device) {
    if (!device) return;
    const pib::Image fields(image);
    extract_identity(fields, *device);
    extract_vlan_rule(fields, *device);
    extract_limits(fields, *device);
}

void pib_extract_model_id(const char* text, char* first, char* second, char* third) {
    std::string_view rest = or_empty(text);
    if (split_part(rest, first) && split_part(rest, second)) give_part(third, rest);
}

void pib_set_cable_port_vlan(uint8_t* image, uint32_t enable, uint32_t priority, uint32_t vlan_id) {
    const pib::Image fields(image);
    fields.set(pib::vlan_rules_in_force, enable ? rules_in_force : 0);
    const bool has_rules = fields.set(pib::vlan_rules, enable ? cable_port_rules : pib::VlanRules{});
    const uint16_t tag = priority << priority_shift | (vlan_id & vlan_id_mask);
    if (enable && has_rules) fields.set(pib::vlan_tag, __builtin_bswap16(tag));
}

void pib_set_priority_options(uint8_t* image, uint8_t igmp, uint8_t unicast, uint8_t igmp_multicast,
                              uint8_t multicast_broadcast) {
    const pib::Image fields(image);
    fields.set(pib::igmp_priority, igmp);
    fields.set(pib::unicast_priority, unicast);
    fields.set(pib::igmp_multicast_priority, igmp_multicast);
    fields.set(pib::multicast_broadcast_priority, multicast_broadcast);
}

void pib_set_auto_upgradable(uint8_t* image, uint32_t allowed) {
    pib::Image(image).set(pib::auto_upgradable, allowed != 0);
}

void pib_set_override_default_options(uint8_t* image, uint32_t override_defaults, uint32_t group_specific_queries,
                                      uint32_t all_system_queries, uint32_t forward_unknown_stream,
                                      uint32_t group_membership_interval, uint32_t report_to_nonquerier_host,
                                      uint32_t ignore_t_bit_in_group_id) {
    const pib::Image fields(image);
    fields.set(pib::override_defaults, override_defaults != 0);
    fields.set(pib::igmp_flags, (group_specific_queries ? group_specific_queries_flag : 0) |
                                    (all_system_queries ? all_system_queries_flag : 0) |
                                    (forward_unknown_stream ? forward_unknown_flag : 0));
    fields.set(pib::group_membership_interval, group_membership_interval != 0);
    fields.set(pib::report_to_nonquerier_host, report_to_nonquerier_host != 0);
    fields.set(pib::ignore_t_bit_in_group_id, ignore_t_bit_in_group_id != 0);
}

void pib_set_cable_rate(uint8_t* image, uint32_t up_link, uint32_t down_link) {
    const pib::Image fields(image);
    fields.set(pib::up_link_rate, up_link);
    fields.set(pib::down_link_rate, down_link);
}

void pib_set_mac_addr_limit(uint8_t* image, uint32_t limit) { pib::Image(image).set(pib::mac_limit, limit); }

void pib_set_output_level(uint8_t* image, uint32_t level) { pib::Image(image).set(pib::output_level, level); }

void pib_set_power_options(uint8_t* image, uint32_t mitigate, uint32_t correlation_threshold, uint32_t output_level) {
    const pib::Image fields(image);
    fields.set(pib::mitigate, mitigate);
    fields.set(pib::correlation_threshold, correlation_threshold);
    fields.set(pib::output_level, output_level);
}

void pib_set_flow_control(uint8_t*, uint32_t, uint32_t) {}

int _pib_extract_cnu_port_amount() { return 1; }
