// The VLAN table that a model's ports ask for.
#include <optional>

#include "common/vlan.h"
#include "edci/manage/switch_program.h"
#include "edci/manage/switch_records.h"

using namespace eoc;

namespace {

using Bitmap = std::array<uint8_t, EOC_VLAN_BITMAP_BYTES>;

/// The lowest VLANs of a bitmap: as many as the switch has entries.
class VlanList {
public:
    explicit VlanList(const uint8_t* bitmap) {
        vlan_list_resolving_n_vlan(bitmap, vids_, highest_vlan_in_bitmap - 1, &size_, RTL8306_VLAN_ENTRIES);
    }

    bool has(uint32_t vid) const { return std::find(vids_, vids_ + size_, vid) != vids_ + size_; }

    /// Runs `visit(entry, vid)` for each.
    void each(auto visit) const {
        for (uint32_t entry = 0; entry < size_; ++entry) visit(entry, vids_[entry]);
    }

private:
    uint32_t vids_[RTL8306_VLAN_ENTRIES]{};
    uint32_t size_ = 0;
};

/// Nothing when a PVID has no place in a bitmap.
std::optional<Bitmap> bitmap_of_pvids(const cnu_model_elem_new& model) {
    Bitmap bitmap{};
    for (const cnu_model_port& port : model.ports) {
        if (port.pvid < 1 || port.pvid > highest_vlan_in_bitmap) return std::nullopt;
        add_to_bitmap(bitmap.data(), port.pvid);
    }
    return bitmap;
}

uint32_t mask_of_ports(const cnu_model_elem_new& model, auto belongs) {
    uint32_t mask = 0;
    for (uint32_t p = 0; p < user_ports; ++p) mask |= belongs(model.ports[p]) << p;
    return mask;
}

uint32_t ports_with_pvid(const cnu_model_elem_new& model, uint32_t vid) {
    return mask_of_ports(model, [=](const cnu_model_port& port) { return port.pvid == vid; });
}

/// A trunk is a member of what its bitmap lists, which need not include its PVID.
uint32_t members_of(const cnu_model_elem_new& model, uint32_t vid) {
    return mask_of_ports(model, [=](const cnu_model_port& port) {
        return port.vlan_mode == trunk_port ? VlanList(port.vlan_bitmap).has(vid) : port.pvid == vid;
    });
}

void point_to_entry(Setters& setters, uint32_t ports, uint32_t entry) {
    for (uint32_t p = 0; p < user_ports; ++p) {
        if (ports >> p & 1) setters.set(rtl8306_setAsicPortVlanIndex, p, entry);
    }
}

}  // namespace

int Func_JudgePortModeAndVlan(const cnu_model_elem_new* model) {
    if (!model) return EOC_BAD_ARGUMENT;
    const auto without_vlans = [](const cnu_model_port& port) { return port.vlan_mode == no_vlan; };
    const auto in_a_vlan = [](const cnu_model_port& port) {
        return port.vlan_mode != no_vlan && is_usable_vlan(port.pvid);
    };
    if (std::ranges::all_of(model->ports, without_vlans) || std::ranges::all_of(model->ports, in_a_vlan)) return EOC_OK;
    return CNU_BAD_VLANS;
}

int Func_SetPvidOnly(Session* session, const cnu_model_elem_new* model) {
    if (!session || !model) return EOC_BAD_ARGUMENT;
    const std::optional<Bitmap> pvids = bitmap_of_pvids(*model);
    if (!pvids) return CNU_BAD_VLANS;

    Setters setters(session);
    VlanList(pvids->data()).each([&](uint32_t entry, uint32_t vid) {
        const uint32_t ports = ports_with_pvid(*model, vid);
        point_to_entry(setters, ports, entry);
        setters.set(rtl8306_setAsicVlan, entry, vid, ports);
    });
    return setters.result();
}

int Func_SetVlanAndPvid(Session* session, uint32_t uplink_vid, const cnu_model_elem_new* model) {
    constexpr uint32_t other_than_user_ports = first_ports(all_ports) & ~first_ports(user_ports);
    if (!session || !model) return EOC_BAD_ARGUMENT;
    std::optional<Bitmap> wanted = bitmap_of_pvids(*model);
    if (uplink_vid > highest_vlan || !wanted) return CNU_BAD_VLANS;
    for (const cnu_model_port& port : model->ports) {
        std::ranges::transform(*wanted, port.vlan_bitmap, wanted->begin(), std::bit_or{});
    }

    Setters setters(session);
    setters.set_uplink_entry(uplink_vid, 1U << uplink_port);
    const VlanList table(wanted->data());
    table.each([&](uint32_t entry, uint32_t vid) {
        setters.set(rtl8306_setAsicVlan, entry, vid, other_than_user_ports | members_of(*model, vid));
    });
    table.each([&](uint32_t entry, uint32_t vid) { point_to_entry(setters, ports_with_pvid(*model, vid), entry); });
    table.each(
        [&](uint32_t entry, uint32_t vid) { setters.set(rtl8306_TrunkTxUntag, entry, ports_with_pvid(*model, vid)); });
    return setters.result();
}
