/*
 * Checks the files that hold CNU templates and their bindings to devices and models: default
 * bytes, lookups and text dumps. The lookup tests first write a table with a create or save
 * function and then query it, because a lookup reports an absent file instead of creating it. The
 * dump tests hand rows and tables straight to the dump functions and compare the text left in
 * /syscfg.
 */
#include <eoc/cnu_templates.h>

#include <sys/stat.h>

#include <numeric>

#include "tests/support/support.h"

using namespace test;

namespace {

constexpr char tpl_path[] = "/syscfg/eoc_cnu_conf_tpl_tbl.dat";
constexpr char dtb_path[] = "/syscfg/eoc_cnu_conf_dtb_tbl.dat";
constexpr char mtb_path[] = "/syscfg/eoc_cnu_conf_mtb_tbl.dat";

TEST(CnuTemplates, CreatedFilesHaveTheseBytesAndOpenTheFolder) {
    // An unrelated file, written first, shows a side effect: creating the table sets mode 0777 on
    // this file as well.
    write_file("/syscfg/other", "");
    std::string templates = from_hex("00000000 8000 0000");
    for (int id = 0; id < 128; ++id) {
        templates += static_cast<char>(id) + from_hex("00 c4a3b0e5 5f") + std::to_string(id);
        // Pads each row with zeroes to 816 bytes behind the 8-byte header, so row 1 ends at 8 +
        // 1632 = 1640.
        templates.resize(8 + 816 * (id + 1));
    }
    EXPECT_EQ(_cnu_conf_tpl_create_empty_tbl(make<cnu_conf_tpl_table>().get()), 0);
    EXPECT_TRUE(read_file(tpl_path) == table_file("TORVANE.EOC.CNU.CONF.TPL", 1, templates));
    struct stat other {};
    stat("/syscfg/other", &other);
    EXPECT_EQ(other.st_mode & 0777, 0777);

    EXPECT_EQ(_cnu_DTB_create_empty_tbl(make<cnu_DTB_table>().get()), 0);
    EXPECT_EQ(read_file(dtb_path),
              table_file("TORVANE.EOC.CNU.DTB.TABLE", 1, from_hex("00000000 2000 0000") + std::string(6144, '\0')));
    EXPECT_EQ(_cnu_MTB_create_empty_tbl(make<cnu_MTB_table>().get()), 0);
    EXPECT_EQ(read_file(mtb_path),
              table_file("TORVANE.EOC.CNU.MTB.TABLE", 1, from_hex("00000000 0600 0000") + std::string(18432, '\0')));

    EXPECT_EQ(cnu_conf_tpl_get_table_capacity(), 128);
    // With a null result pointer the lookup serves as a test for existence: 127 is the last id,
    // and 200 is unknown.
    EXPECT_EQ(cnu_conf_tpl_get_elem(127, nullptr), 0);
    EXPECT_EQ(cnu_conf_tpl_get_elem(200, nullptr), -10);
    EXPECT_EQ(cnu_DTB_get_elem("", nullptr), 0);
    EXPECT_EQ(cnu_DTB_get_elem(numbered_mac(1).c_str(), nullptr), -10);
}

TEST(CnuTemplates, MissingOrEmptyFilesAreNotReplaced) {
    auto table = make<cnu_conf_tpl_table>();
    // A leftover value in the last row shows that the caller's table is zeroed even though reading
    // fails.
    table->rows[127].id = 5;
    EXPECT_EQ(cnu_conf_tpl_get_table_data(table.get()), -40);
    EXPECT_EQ(table->rows[127].id, 0);
    EXPECT_EQ(cnu_conf_tpl_get_elem(0, nullptr), -40);
    EXPECT_EQ(cnu_conf_tpl_get_table_capacity(), -40);
    EXPECT_EQ(in_err_log("**EoC-CNU-CONF-TPL-TBL-FILE** data file not exist or empty **ERROR**!"), 3);
    EXPECT_FALSE(exists(tpl_path));

    // An empty file gives -40 like an absent one, except that cnu_MTB_get_table_capacity answers
    // -41.
    for (const char* path : {dtb_path, mtb_path}) write_file(path, "");
    EXPECT_EQ(cnu_DTB_get_table_version(), -40);
    EXPECT_EQ(cnu_MTB_get_elem("m", nullptr, nullptr), -40);
    EXPECT_EQ(cnu_MTB_get_table_capacity(), -41);
    EXPECT_EQ(read_file(mtb_path), "");
}

TEST(CnuTemplates, BindingsAreFoundInEitherCaseAmongTheRowsInUse) {
    auto devices = make<cnu_DTB_table>();
    // Version 7 with three rows in use, so rows[3] lies behind the end. The lookup in capitals
    // returns the lower-case rows[1], the first match, and not rows[2], which has the very same
    // spelling.
    devices->header = {7, 3, 0};
    devices->rows[1] = {"02:ab:00:00:00:01", 4, 40};
    devices->rows[2] = {"02:AB:00:00:00:01", 5, 50};
    devices->rows[3] = {"02:AB:00:00:00:03", 6, 60};
    ASSERT_EQ(_cnu_DTB_save_file(devices.get(), 9), 0);
    cnu_DTB_elem device{};
    EXPECT_EQ(cnu_DTB_get_elem("02:AB:00:00:00:01", &device), 0);
    EXPECT_EQ(bytes(device), bytes(devices->rows[1]));
    EXPECT_EQ(cnu_DTB_get_elem("02:AB:00:00:00:03", &device), -10);
    EXPECT_EQ(cnu_DTB_get_elem(nullptr, &device), -1);
    // 7 is the table's version from its header, 9 the file version passed to the save.
    EXPECT_EQ(std::tuple(cnu_DTB_get_table_version(), file_version(dtb_path)), std::tuple(7, 9));

    auto models = make<cnu_MTB_table>();
    // The count is far too high, yet row 127 is found. The stored text is one letter longer than
    // the 64 looked up and still matches, while the shorter mmm does not, so this is no prefix
    // search.
    models->header.rows_in_use = 0xFFFF;
    put_text(models->rows[127].model_id, std::string(64, 'm') + "x");
    models->rows[127].template_id = 8;
    ASSERT_EQ(_cnu_MTB_save_file(models.get(), 1), 0);
    cnu_MTB_elem model{};
    EXPECT_EQ(cnu_MTB_get_elem(std::string(64, 'M').c_str(), nullptr, &model), 0);
    EXPECT_EQ(model.template_id, 8);
    EXPECT_EQ(cnu_MTB_get_elem("mmm", nullptr, &model), -10);
}

TEST(CnuTemplates, DumpShowsEachFieldFromItsOffset) {
    // Each byte is its offset, counted from the start of the row and again from the first port's.
    cnu_conf_tpl_elem row{};
    auto* const raw = reinterpret_cast<uint8_t*>(&row);
    std::iota(raw, raw + 204, 0);
    std::iota(raw + 204, raw + 272, 0);
    // Clears the upper three bytes of these four-byte fields so that, low byte first, each reads
    // as its offset, such as 124. PVID keeps both its bytes, 48 and 49, and prints as 49 * 256 +
    // 48 = 12592.
    for (const int word : {124, 132, 136, 140, 144, 148, 160, 164, 168, 192, 204 + 8, 204 + 52, 204 + 56}) {
        std::memset(raw + word + 1, 0, 3);
    }
    raw[200] = 1;
    // Zeroes bytes 16 to 43 of the port, which are fourteen two-byte entries between the first and
    // the last. VLAN belongs therefore reads 1, fourteen zeroes and 1.
    std::memset(raw + 204 + 16, 0, 28);
    put_text(row.name, std::string(40, 'n'));
    put_text(row.remark, "r");

    // Two dumps leave one copy of the text, so the second replaces the first, and the null row
    // leaves the file as it is.
    cnu_conf_TPL_dump_elem(&row);
    cnu_conf_TPL_dump_elem(&row);
    cnu_conf_TPL_dump_elem(nullptr);
    EXPECT_EQ(read_file("/syscfg/cnu_conf_TPL_elem.txt"), R"(
======== CNU CONF <TPL> INFO  ========
TPL ID: 0, name: nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn, remark: r
flag: 1, version: 124
-------- chip conf tpl info --------
flag: 128, version: 132
Port VLAN: 136, allow MAC addr: 140
up link rate: 144, down link rate: 148
QoS enable: 152, IGMP priority: 153, unicast priority: 154
IGMP multi priority: 155, multi broad proirity: 156
Power enable: 157, mitigate enable: 160, correl threshold: 164, output power level: 168
Override defaults: 172, Group_specific_queries: 173, AllSystemQueries: 174
Forward_unknown_stream: 175, Group_membership_interval: 176
ReportToNonquerierHost: 177, IgnoreTBitInGroupID: 178
-------- switch conf tpl info --------
flag: 188, version: 192
VLAN mode: 196, flow control enable: 197
bdc storm restrict: 198, ukn storm restrict: 199
port amount: 1
-->> index: 0, port index: 0, conf flag: 1
---- type: 2, enable: 3, trunk: 4
---- trx mode: 5, trx rate: 8, Qos: 12
---- PVID: 12592, VLAN tag: 46, VLAN belongs: 1000000000000001
---- port FC: 50, trx in limit: 52, trx out limit: 56

)");
}

TEST(CnuTemplates, DumpOfADamagedTableStaysInsideIt) {
    auto table = make<cnu_conf_tpl_table>();
    // The header is printed as it stands, 65535, but the rows stop at 128. The 12 ports of row 127
    // are cut to 9 in the same way, and since the other rows have no ports, 9 is the total.
    table->header = {3, 0xFFFF, 0};
    table->rows[127].switch_part.port_amount = 12;
    cnu_conf_TPL_dump_table(table.get());
    cnu_conf_TPL_dump_table(table.get());
    const std::string dump = read_file("/syscfg/cnu_conf_TPL_dump.txt");
    EXPECT_TRUE(dump.starts_with("\n======== CNU CONF <TPL> TABLE INFO ========\ntable ver: 3, capacity: 65535\n"));
    EXPECT_EQ(occurrences(dump, "TPL ID:"), 128);
    EXPECT_EQ(occurrences(dump, "-->> index:"), 9);
}

TEST(CnuTemplates, BindingDumpsAreAppended) {
    auto devices = make<cnu_DTB_table>();
    devices->header = {2, 1, 0};
    devices->rows[0] = {"02:AB:00:00:00:01", 4, 40};
    auto models = make<cnu_MTB_table>();
    models->header = {3, 1, 0};
    // The port entries print as flags: the 7 comes out as 1, giving 101000001.
    models->rows[0] = {"maker", "model", {1, 0, 7, 0, 0, 0, 0, 0, 1}, 5, 50};
    // Two rounds must leave each text twice, because these dumps append, unlike the template
    // dumps.
    for (int times = 0; times < 2; ++times) {
        cnu_DTB_dump_elem(devices->rows);
        cnu_DTB_dump_table(devices.get());
        cnu_MTB_dump_elem(models->rows);
        cnu_MTB_dump_table(models.get());
    }

    const std::string device = "MAC addr: 02:AB:00:00:00:01, TPL ID:4, bind ver: 40\n";
    const std::string model = "MANUF_ID: maker, MODEL_ID:model, PORTS_DEF: 101000001, DEF_TPL_ID: 5, CONF)VER: 50\n";
    const std::pair<std::string, std::string> dumps[] = {
        {"cnu_DTB_elem.txt", device},
        {"cnu_DTB_table.txt",
         "\n======== CNU CONF **DTB** TABLE INFO ========\ntable ver: 2, capacity: 1\n" + device + "\n"},
        {"CNU_MODEL_TPL_BIND.txt", model},
        {"CNU_MODEL_TPL_BIND_TABLE.txt",
         "\n======== CNU **MODEL** TABLE INFO ========\ntable ver: 3, capacity: 1\n" + model + "\n"}};
    for (const auto& [name, text] : dumps) EXPECT_EQ(read_file("/syscfg/" + name), text + text);
}

TEST(CnuTemplates, DumpThatCannotBeOpenedIsLogged) {
    // A directory in place of the file makes opening it for writing fail even for root, with errno
    // 21 (EISDIR), the number in the expected log line.
    mkdir("/syscfg/cnu_DTB_elem.txt", 0777);
    const cnu_DTB_elem row{};
    cnu_DTB_dump_elem(&row);
    EXPECT_EQ(in_err_log("**EoC-CNU-DTB-CONF-ELEM** open a file to dump data **ERROR**!|/syscfg/cnu_DTB_elem.txt|21|"),
              1);
}

}  // namespace
