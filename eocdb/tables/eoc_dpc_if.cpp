// The device-ports store: port templates and their use by devices, in shared memory and in files.
#include <eoc/device_ports.h>

#include "common/mac.h"
#include "common/text.h"
#include "eocdb/table.h"
#include "eocdb/tables/eoc_dpc_shm.h"

using namespace eoc;

namespace {

constexpr Logger logger{"eoc_dpc_if"};
constexpr Logger file_logger{"eoc_dpc_file"};

constexpr char EOC_DPC_TPL_KEY_CTL[] = "/syscfg/EOC_DPC_TPL_KEY_CTL";
constexpr char EOC_DPC_CONF_KEY_CTL[] = "/syscfg/EOC_DPC_CONF_KEY_CTL";

// The store's lock guards these too. Each process numbers its own saves, from the file version that it first loaded.
bool g_edp_shm_init_flag;
uint32_t g_edp_tpl_doc_ver;
uint32_t g_edp_dpc_tbl_ver;

int _edp_check_shm_status();

/// An image in a shared segment, and the file that mirrors it.
template <class Image>
struct SharedTable {
    Table<Image> file;
    uint32_t& file_version;
    Segment segment;
    const char* trace_comment;
    const char* removed;
    const char* not_removed;

    int fill_from_file() const {
        const Heap<Image> image = file.new_image();
        if (!image) return EOC_NO_RESOURCE;
        if (const int result = file.load(image.get(), &file_version)) return result;
        return segment.fill(image.get());
    }

    /// Returns what `work(Image&)` returns. The lock is held from the first use to the save, so a process new to the
    /// store cannot fill the segment between another one's change and its save.
    int use(auto work, const auto*... arguments) const {
        const StoreLock lock;
        if (const int result = _edp_check_shm_status()) return result;
        return segment.use([&](void* memory) { return work(*static_cast<Image*>(memory)); }, arguments...);
    }

    int copy_to(Image* out) const {
        return use([=](const Image& image) { return give_row(&image, out); }, out);
    }

    int save(const Image& image) const { return file.save(&image, ++file_version); }

    int trace_and_save(const Image& image) const {
        hex_trace_log("eoc_dpc_trc.log", trace_comment, &image, sizeof image);
        return save(image);
    }

    int remove() const {
        if (const int result = segment.remove()) return logger.fail(result, not_removed, "", result);
        logger.common(removed, 0);
        puts(removed);
        return EOC_OK;
    }
};

void fill_default_templates(tpl_doc& doc) {
    for (uint8_t id = 0; id < EDP_TEMPLATES; ++id) {
        tpl_def& def = doc.templates[id];
        def.id = id;
        if (id == 0) {
            // "默认配置模板": default configuration template
            set_text(def.name, "\xC4\xAC\xC8\xCF\xC5\xE4\xD6\xC3\xC4\xA3\xB0\xE5");
        } else {
            // "配置模板": configuration template
            snprintf(def.name, sizeof def.name, "\xC5\xE4\xD6\xC3\xC4\xA3\xB0\xE5_%d", id);
        }
        for (uint8_t port = 0; port < EDP_TEMPLATE_PORTS; ++port) def.ports[port] = {.index = port, .en = 1};
    }
}

constexpr SharedTable<tpl_doc> templates{
    .file{
        .path = "/syscfg/eoc_dpc_def.dat",
        .tag = "TORVANE.EOC.DEV.PORTS.DEF",
        .when_missing = Load::defaults,
        .defaults = fill_default_templates,
        .first_file_version = 0,
        .logger = file_logger,
        .load_failed = "**EoC-CONF-FILE** Load DEF-TPL doc **ERROR**!",
        .save_failed = "**EoC-CONF-FILE** Save DEF-TPL doc **ERROR**!",
    },
    .file_version = g_edp_tpl_doc_ver,
    .segment{
        .key_file = EOC_DPC_TPL_KEY_CTL,
        .project_id = 190,
        .size = sizeof(tpl_doc),
        .texts{
            .no_key = "SHM-TPL file to key ERR: ftok",
            .no_segment = "SHM-TPL get shm id ERR: shmget",
            .not_attached = "SHM-TPL get shm block ptr ERR: shmat",
            .not_detached = "SHM-TPL detach ERR: shmdt",
        },
        .no_argument = "SHM-TPL get node ERR: NULL",
    },
    .trace_comment = "== DEV PORTS DEF TEMPLATE DOC ==",
    .removed = "SHM-BLOCK - EoC-DPC-DEF-TPL - share memory block removed >> SUCCECC >> !",
    .not_removed = "SHM-BLOCK remove device config template share memory ERROR !",
};

constexpr SharedTable<dpc_table> devices{
    .file{
        .path = "/syscfg/eoc_dpc_conf.dat",
        .tag = "TORVANE.EOC.DEV.PORTS.CONF",
        .when_missing = Load::defaults_when_unreadable,
        .first_file_version = 0,
        .logger = file_logger,
        .load_failed = "**EoC-CONF-FILE** Load DEV-CONF doc **ERROR**!",
        .save_failed = "**EoC-CONF-FILE** Save DEV-CONF doc **ERROR**!",
    },
    .file_version = g_edp_dpc_tbl_ver,
    .segment{
        .key_file = EOC_DPC_CONF_KEY_CTL,
        .project_id = 191,
        .size = sizeof(dpc_table),
        .texts{
            .no_key = "SHM-CONF file to key ERR: ftok",
            .no_segment = "SHM-CONF get shm id ERR: shmget",
            .not_attached = "SHM-CONF get shm block ptr ERR: shmat",
            .not_detached = "SHM-CONF detach ERR: shmdt",
        },
        .no_argument = "SHM-CONF get node ERR: NULL",
    },
    .trace_comment = "-- DEV PORTS CONF TABLE --",
    .removed = "SHM-BLOCK - EoC-DPC-CONF-TBL - share memory block removed >> SUCCECC >> !",
    .not_removed = "SHM-BLOCK remove device config table share memory ERROR !",
};

/// A process's first use: the files win over whatever the segments hold.
int _edp_check_shm_status() {
    const StoreLock lock;
    if (g_edp_shm_init_flag) return EOC_OK;
    if (const int result = templates.fill_from_file()) return result;
    if (const int result = devices.fill_from_file()) return result;
    g_edp_shm_init_flag = true;
    return EOC_OK;
}

tpl_def* find_template(tpl_doc& doc, uint8_t id) {
    return find_row(std::span(doc.templates), [id](const tpl_def& def) { return def.id == id; });
}

std::span<dpc_item> items(dpc_table& table) {
    return rows_until(std::span(table.rows), [](const dpc_item& item) { return !item.mac[0]; });
}

}  // namespace

int edp_get_tpl_doc(tpl_doc* out) { return templates.copy_to(out); }

int edp_set_tpl_doc(const tpl_doc* doc) {
    const auto replace = [=](tpl_doc& stored) {
        stored = *doc;
        return templates.trace_and_save(stored);
    };
    return templates.use(replace, doc);
}

int edp_get_tpl_def(uint32_t id, tpl_def* out) {
    return templates.use([=](tpl_doc& doc) { return give_row(find_template(doc, id), out); }, out);
}

int edp_set_tpl_def(const tpl_def* def) {
    const auto replace = [=](tpl_doc& doc) -> int {
        tpl_def* stored = find_template(doc, def->id);
        if (!stored) return EOC_NOT_FOUND;
        *stored = *def;
        return templates.trace_and_save(doc);
    };
    return templates.use(replace, def);
}

int edp_get_dpc_table(dpc_table* out) { return devices.copy_to(out); }

int edp_get_dpc_item(const char* mac, dpc_item* out) {
    return devices.use([=](dpc_table& table) { return give_row(find_row(items(table), has_mac(mac)), out); }, mac, out);
}

int edp_set_dpc_item(const dpc_item* item) {
    const auto replace = [=](dpc_table& table) -> int {
        dpc_item* stored = find_row(items(table), has_mac(item->mac));
        if (!stored) return EOC_NOT_FOUND;
        *stored = *item;
        return devices.trace_and_save(table);
    };
    return devices.use(replace, item);
}

int edp_add_dev_node(const char* mac) {
    const auto add = [=](dpc_table& table) -> int {
        const std::span<dpc_item> present = items(table);
        if (!find_row(present, has_mac(mac))) {
            if (present.size() == std::size(table.rows)) return EOC_TABLE_FULL;
            dpc_item& item = table.rows[present.size()];
            clear(item);
            fill_field(item.mac, mac_text(mac));
        }
        return devices.save(table);
    };
    return devices.use(add, mac);
}

int edp_del_dpc_item(const char* mac) {
    const auto erase = [=](dpc_table& table) {
        erase_row(items(table), has_mac(mac));
        return devices.trace_and_save(table);
    };
    return devices.use(erase, mac);
}

int edp_shm_remove() {
    const StoreLock lock;
    if (const int result = _edp_check_shm_status()) return result;
    templates.remove();
    return devices.remove();
}

void edp_size_test() {
    constexpr char rule[] = "-----------------------------------------------------";
    constexpr int doc_size = sizeof(tpl_doc);
    constexpr int table_size = sizeof(dpc_table);
    constexpr int both = doc_size + table_size;
    constexpr double kilobyte = 1024;

    _edp_check_shm_status();
    puts(rule);
    printf("--- SIZE OF : 1 port config definition   : %d\n", int{sizeof(tpl_port_def)});
    printf("--- SIZE OF : 1 device ports definition  : %d\n", int{sizeof(tpl_def)});
    printf("--- SIZE OF : whole ports templates doc  : %d, %f KB\n", doc_size, doc_size / kilobyte);
    printf("--- SIZE OF : 1 device ports config      : %d\n", int{sizeof(dpc_item)});
    printf("--- SIZE OF : devices ports config table : %d, %f KB\n", table_size, table_size / kilobyte);
    printf("--- SIZE OF : PCD + DPC block            : %d, %f KB\n", both, both / kilobyte);
    puts(rule);
}
