#include <eoc/cnu_models.h>

#include <vector>

#include "tests/support/support.h"

using namespace test;

namespace {

constexpr char old_path[] = "/syscfg/eoc_cnu_config_tbl.dat";
constexpr char new_path[] = "/syscfg/eoc_cnu_config_tbl_new.dat";

void put(std::string& image, size_t offset, const std::string& value) { image.replace(offset, value.size(), value); }

cnu_model_elem old_model(const std::string& name) {
    cnu_model_elem model{};
    put_text(model.name, name);
    return model;
}

cnu_model_elem old_slot(int slot) { return at<cnu_model_elem>(table_image(old_path), 8 + 376 * slot); }
cnu_model_elem_new new_slot(int slot) { return at<cnu_model_elem_new>(table_image(new_path), 8 + 2644 * slot); }

/// tbl_version, rows in use and the file version.
std::tuple<int, int, int> counters(const char* path) {
    const std::string image = table_image(path);
    return {at<uint32_t>(image, 0), at<uint16_t>(image, 4), file_version(path)};
}

/// An old table of these models, numbered from 1, with both versions at 10.
void save_old_table(const std::vector<std::string>& names) {
    cnu_model_table table{{10, static_cast<uint16_t>(names.size()), 0}, {}};
    for (size_t slot = 0; slot < names.size(); ++slot) {
        table.rows[slot] = old_model(names[slot]);
        table.rows[slot].index = slot + 1;
    }
    ASSERT_EQ(cnu_config_save_tbl(&table, 10), 0);
}

TEST(CnuModels, DefaultFilesHaveTheseBytes) {
    std::string old_image = from_hex("01000000 0400 0000") + std::string(6016, '\0');
    for (uint32_t slot = 0; slot < 16; ++slot) {
        const size_t row = 8 + 376 * slot;
        put(old_image, row, bytes(slot + 1));
        put(old_image, row + 292, bytes(80));
        for (const auto& [offset, value] : {std::pair{140, 1}, {172, 16384}, {204, 8192}, {240, 1}}) {
            for (int port = 0; port < 4; ++port) put(old_image, row + offset + 4 * port, bytes(value));
        }
    }
    put(old_image, 8 + 12, "QZ-TRM-61A-PalmRik");
    EXPECT_EQ(cnu_config_get_model_number(), 0);
    EXPECT_EQ(read_file(old_path), table_file("TORVANE.EOC.CNU.CONFIG.TBL", 1, old_image));

    std::string new_image = from_hex("01000000 1000 0000") + std::string(44948, '\0');
    for (size_t row = 8; row < new_image.size(); row += 2644) {
        put(new_image, row + 808, bytes(80));
        for (const auto& [offset, value] : {std::pair{0, 1}, {4, 1}, {532, 16384}, {540, 8192}}) {
            for (int port = 0; port < 4; ++port) put(new_image, row + 260 + 596 * port + offset, bytes(value));
        }
    }
    put(new_image, 8 + 2644 + 60, "QZ-TRM-61A-Palmrik");
    auto table = make<cnu_model_table_new>();
    uint32_t version = 0;
    EXPECT_EQ(cnu_config_load_tbl_new(table.get(), nullptr), -1);
    EXPECT_EQ(cnu_config_load_tbl_new(table.get(), &version), 0);
    EXPECT_EQ(version, 1);
    EXPECT_TRUE(read_file(new_path) == table_file("TORVANE.EOC.CNU.CONFIG.NEW.TBL", 1, new_image));
}

TEST(CnuModels, ConversionTakesEachFieldFromItsOffset) {
    std::string image = from_hex("09000000 ffff 0000") + std::string(6016, '\0');
    const size_t last = 8 + 376 * 15;
    for (uint32_t offset = 140; offset < 376; offset += 4) put(image, last + offset, bytes(0x10000 + offset));
    put(image, last + 12, std::string(128, 'n'));
    const auto old_table = at<cnu_model_table>(image, 0);
    auto table = make<cnu_model_table_new>();
    std::memset(table.get(), 0xEE, sizeof *table);
    ASSERT_EQ(update_old_model_to_new(&old_table, table.get()), 0);

    const struct {
        size_t to, width;
        uint32_t from, step = 4;
    } fields[] = {{0, 1, 140},   {4, 4, 240},   {8, 1, 156},   {9, 1, 236, 0}, {10, 1, 256},
                  {532, 4, 172}, {540, 4, 204}, {548, 1, 276}, {552, 4, 292},  {556, 1, 340},
                  {560, 4, 356}, {564, 1, 308}, {568, 4, 324}};
    std::string expected(2644, '\xEE');
    put(expected, 60, std::string(128, 'n'));
    for (uint32_t port = 0; port < 4; ++port) {
        for (const auto& field : fields) {
            const uint32_t value = 0x10000 + field.from + field.step * port;
            put(expected, 260 + 596 * port + field.to, bytes(value).substr(0, field.width));
        }
    }
    EXPECT_EQ(bytes(*table).substr(8 + 2644 * 16), expected);
    EXPECT_EQ(bytes(*table).substr(8, 2644), std::string(2644, '\xEE'));
    EXPECT_EQ(table->header.tbl_version, 1);
}

TEST(CnuModels, OldTableIsConvertedOnce) {
    EXPECT_TRUE(succeeded(start_process([] { EXPECT_EQ(cnu_config_to_ram_new(), 0); })));
    EXPECT_EQ(counters(old_path), std::tuple(1, 4, 0));
    EXPECT_EQ(counters(new_path), std::tuple(1, 4, 2));
    EXPECT_EQ(old_slot(0).conversion_marker, 100);
    cnu_model_elem_new model = new_slot(1);
    EXPECT_STREQ(model.name, "QZ-TRM-61A-PalmRik");

    // The marker in the file keeps a new process from converting.
    model.ports[0].pvid = 7;
    ASSERT_EQ(cnu_config_set_model_index_new(1, &model), 0);
    ASSERT_EQ(cnu_config_to_ram_new(), 0);
    EXPECT_EQ(cnu_config_get_model_ram_new("qz-trm-other", 6, &model), 0);
    EXPECT_EQ(model.ports[0].pvid, 7);

    // From then on the process leaves the old file alone, and keeps its RAM image.
    write_file(old_path, "damaged");
    model.ports[0].pvid = 8;
    ASSERT_EQ(cnu_config_set_model_index_new(1, &model), 0);
    ASSERT_EQ(cnu_config_to_ram_new(), 0);
    EXPECT_EQ(cnu_config_to_ram(), -41);
    cnu_model_elem old{};
    uint32_t version = 0;
    EXPECT_EQ(cnu_config_get_model_ram("QZ", 2, &old, &version), 0);
    EXPECT_EQ(cnu_config_get_model_ram("QZ", 2, &old, nullptr), -1);

    write_file(new_path, "damaged");
    EXPECT_EQ(cnu_config_to_ram_new(), -41);
    EXPECT_EQ(in_err_log("**EOC_CNU_CONFIG_FILE** Load CNU config table **ERROR**!|" + std::string(new_path)), 1);
    EXPECT_EQ(cnu_config_get_model_ram_new("QZ-TRM", 6, &model), 0);
    EXPECT_EQ(model.ports[0].pvid, 8);
    EXPECT_EQ(cnu_config_get_model_ram_new("QZ-TRM", 7, &model), -12);
    EXPECT_EQ(bytes(model), std::string(2644, '\0'));
}

TEST(CnuModels, FailedConversionIsTriedAgain) {
    save_old_table({"a"});
    ASSERT_EQ(cnu_config_create_empty_new_tbl(make<cnu_model_table_new>().get()), 0);
    cnu_model_elem_new model{};
    {
        const FullDisk full;
        EXPECT_LT(cnu_config_to_ram_new(), 0);
        EXPECT_EQ(cnu_config_get_model_ram_new("", 0, &model), -12);
    }
    EXPECT_EQ(cnu_config_to_ram_new(), 0);
    EXPECT_EQ(cnu_config_get_model_ram_new("a", 2, &model), 0);
    EXPECT_EQ(counters(old_path), std::tuple(10, 1, 10));
}

TEST(CnuModels, SetByNameUpdatesAPrefixOrAdds) {
    save_old_table({"Alpha-1", "Beta"});
    cnu_model_elem model = old_model("alpha");
    EXPECT_EQ(cnu_config_set_model(&model), 0);
    EXPECT_EQ(counters(old_path), std::tuple(10, 2, 11));

    std::memset(&model, 0x11, sizeof model);
    put_text(model.name, "alpha");
    EXPECT_EQ(cnu_config_set_model(&model), 0);
    EXPECT_EQ(counters(old_path), std::tuple(11, 2, 12));
    EXPECT_EQ(bytes(old_slot(0)),
              from_hex("01000000 11111111 01000000") + bytes(old_model("Alpha-1").name) + std::string(236, '\x11'));

    put_text(model.name, "Gamma");
    EXPECT_EQ(cnu_config_set_model(&model), 0);
    EXPECT_EQ(counters(old_path), std::tuple(2, 3, 13));
    uint32_t version = 0;
    EXPECT_EQ(cnu_config_get_model2(3, &model, &version), 0);
    EXPECT_EQ(std::tuple(std::string(model.name), model.change_count, version), std::tuple("Gamma", 1, 2));

    save_old_table({});
    EXPECT_EQ(cnu_config_set_model(&model), 0);
    EXPECT_EQ(old_slot(0).index, 2);

    save_old_table(std::vector<std::string>(16, std::string(128, 'n')));
    EXPECT_EQ(cnu_config_set_model(&model), -30);
    EXPECT_EQ(counters(old_path), std::tuple(10, 16, 10));
    EXPECT_EQ(cnu_config_get_model(std::string(128, 'N').c_str(), 10'000, nullptr, nullptr), 0);
}

TEST(CnuModels, EachChangeOfTheOldTableCountsInItsOwnWay) {
    cnu_model_elem same = old_model("a"), other = old_model("A");
    const struct {
        std::function<int()> call;
        int result;
        std::tuple<int, int, int> counters;
    } cases[] = {
        {[&] { return cnu_config_set_model_index(0, &same); }, 0, {10, 2, 10}},
        {[&] { return cnu_config_set_model_index(0, &other); }, 0, {11, 2, 11}},
        {[&] { return cnu_config_set_model_index(15, &other); }, 0, {11, 2, 11}},
        {[&] { return cnu_config_set_model_index(16, &other); }, 0, {10, 2, 10}},
        {[&] { return cnu_config_add_model(1, &other); }, 0, {11, 2, 11}},
        {[&] { return cnu_config_add_model(2, &other); }, 0, {12, 3, 11}},
        {[&] { return cnu_config_add_model(5, &other); }, 0, {11, 2, 11}},
        {[&] { return cnu_config_add_model(16, &other); }, -1, {10, 2, 10}},
        {[&] { return cnu_config_add_model(17, &other); }, 0, {10, 2, 10}},
        {[] { return cnu_config_set_model(nullptr); }, 0, {10, 2, 10}},
        {[] { return cnu_config_set_tpl_capacity(20); }, 0, {11, 16, 11}},
        {[] { return cnu_config_del_model("c", 1); }, 0, {10, 2, 10}},
        {[] { return cnu_config_del_model2(0); }, 0, {10, 2, 10}},
        {[] { return cnu_config_del_model2(3); }, 0, {10, 2, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        save_old_table({"a", "b"});
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(counters(old_path), c.counters);
    }
    EXPECT_EQ(other.index, 6);
}

TEST(CnuModels, RemovalRenumbersTheLaterModels) {
    save_old_table({"a", "b", "c"});
    EXPECT_EQ(cnu_config_del_model2(1), 0);
    EXPECT_EQ(std::tuple(old_slot(0).name[0], old_slot(0).index, old_slot(1).index), std::tuple('b', 1, 2));
    EXPECT_EQ(bytes(old_slot(2)), std::string(376, '\0'));
    EXPECT_EQ(cnu_config_del_model("Bx", 1), 0);
    EXPECT_EQ(cnu_config_del_model2(1), 0);  // the last one stays
    EXPECT_EQ(std::tuple(old_slot(0).name[0], old_slot(0).index), std::tuple('c', 1));
    EXPECT_EQ(counters(old_path), std::tuple(12, 1, 12));
}

TEST(CnuModels, NewSlotTakesOnlyTheSettings) {
    constexpr size_t port0 = 260, port3 = 260 + 3 * 596;
    const struct {
        size_t offset;
        bool taken;
    } fields[] = {{8, false},           {60, true},          {188, false},        {200, true},
                  {204, false},         {port3, true},       {port3 + 4, true},   {port3 + 8, true},
                  {port3 + 10, true},   {port3 + 11, false}, {port3 + 26, false}, {port3 + 9, true},
                  {port3 + 26, true},   {port3 + 532, true}, {port3 + 540, true}, {port3 + 548, false},
                  {port3 + 572, false}, {port0 + 552, true}, {port0 + 556, true}, {port0 + 560, false},
                  {port0 + 572, true}};
    ASSERT_EQ(cnu_config_create_empty_new_tbl(make<cnu_model_table_new>().get()), 0);
    cnu_model_elem_new model = new_slot(16);
    ASSERT_EQ(cnu_config_set_model_index_new(16, &model), 0);
    for (const auto& field : fields) {
        SCOPED_TRACE(field.offset);
        const auto [version, rows, saves] = counters(new_path);
        model = new_slot(16);
        reinterpret_cast<uint8_t*>(&model)[field.offset] ^= 2;  // which makes a trunk of VLAN mode 0
        EXPECT_EQ(cnu_config_set_model_index_new(16, &model), 0);
        EXPECT_EQ(bytes(new_slot(16))[field.offset] == bytes(model)[field.offset], field.taken);
        EXPECT_EQ(counters(new_path), std::tuple(version + field.taken, rows, saves + field.taken));
    }
    EXPECT_EQ(bytes(new_slot(16)).substr(port3 + 548, 24),
              from_hex("50000000 02000000 02000000 02000000 00000000 02000000"));
    EXPECT_EQ(cnu_config_set_model_index_new(17, &model), -1);
}

TEST(CnuModels, NewTableShrinksAndGrows) {
    EXPECT_EQ(cnu_config_add_model_new(), -1);
    for (const int slot : {0, 17}) EXPECT_EQ(cnu_config_del_model_new(slot), 0);
    EXPECT_EQ(counters(new_path), std::tuple(1, 16, 1));

    EXPECT_EQ(cnu_config_del_model_new(1), 0);
    EXPECT_STREQ(new_slot(1).name, "");
    EXPECT_EQ(bytes(new_slot(16)), std::string(2644, '\0'));
    EXPECT_EQ(cnu_config_del_model_new(16), 0);
    EXPECT_EQ(counters(new_path), std::tuple(2, 15, 2));
    EXPECT_EQ(cnu_config_add_model_new(), 0);
    EXPECT_EQ(counters(new_path), std::tuple(2, 16, 3));
}

}  // namespace
