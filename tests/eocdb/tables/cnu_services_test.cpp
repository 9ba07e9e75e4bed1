#include <eoc/cnu_services.h>

#include <algorithm>
#include <map>
#include <random>
#include <span>

#include "tests/eocdb/tables/image.h"

using namespace test;

namespace {

constexpr char services_path[] = "/syscfg/eoc_cnu_svc_def_tbl.dat";
constexpr char ports_path[] = "/syscfg/eoc_cnu_ports_def_tbl.dat";

Image default_ports() {
    Image image(119816);
    image.words(4, {18});
    for (uint32_t row = 0; row < 2304; ++row) {
        image.words(8 + 52 * row, {row / 9 + 1}).words(32 + 52 * row, {row % 9, 0xFFFFFFFF, 0, 1});
    }
    return image;
}

int set_port(uint32_t device, int port, uint32_t service, const std::string& mac = "") {
    cnu_pdt_elem row{.dev_index = device, .port = static_cast<int16_t>(port), .svc_id = service};
    put_text(row.mac, mac);
    return cnu_pdt_set_elem(&row);
}

TEST(CnuServices, DefaultFilesHaveTheseBytes) {
    Image services(19464);
    services.words(4, {6});
    for (uint32_t id = 1; id <= 64; ++id) {
        const size_t row = 8 + 304 * (id - 1);
        services.words(row, {id})
            .text(row + 4, "CNU-Service #" + std::to_string(100 + id).substr(1))
            .byte(row + 288, 2);
    }
    EXPECT_EQ(cnu_svc_get_elem(7, nullptr, nullptr), -10);
    EXPECT_EQ(cnu_pdt_get_elem(2, 8, nullptr, nullptr), 0);
    EXPECT_EQ(cnu_pdt_get_elem(3, 0, nullptr, nullptr), -10);
    EXPECT_EQ(read_file(services_path), table_file("TORVANE.EOC.CNU.SVC.DEF.TABLE", 1, services.content));
    EXPECT_EQ(read_file(ports_path), table_file("TORVANE.EOC.CNU.PORTS.DEF.TABLE", 1, default_ports().content));
}

TEST(CnuServices, NewServiceTakesTheNextSlotUntilNoneIsLeft) {
    cnu_svc_elem row{.svc_id = 100, .svc_name = "video", .set_count = 4};
    for (int time = 0; time < 2; ++time) ASSERT_EQ(cnu_svc_set_elem(&row), 0);
    row.set_count = 5;
    EXPECT_EQ(table_image(services_path).substr(8 + 304 * 6, 304), bytes(row));
    ASSERT_EQ(cnu_svc_del_elem(2), 0);
    EXPECT_EQ(table_image(services_path).substr(8 + 304 * 5, 608), bytes(row) + std::string(304, '\0'));
    EXPECT_EQ(cnu_svc_get_table_capacity(), 7);

    ASSERT_EQ(cnu_svc_set_table_capacity(100), 0);
    EXPECT_EQ(cnu_svc_get_elem(64, nullptr, nullptr), 0);
    row.svc_id = 101;
    EXPECT_EQ(cnu_svc_set_elem(&row), -30);
    EXPECT_EQ(std::tuple(cnu_svc_get_table_capacity(), cnu_svc_get_table_version()), std::tuple(64, 4));
}

TEST(CnuServices, NamedServicesComeOnceAndInTableOrder) {
    auto table = make<cnu_svc_table>();
    ASSERT_EQ(cnu_svc_get_table_data(table.get()), 0);
    table->rows[5].svc_id = 2;
    ASSERT_EQ(_cnu_svc_save_file(table.get(), 2), 0);
    const cnu_pdt_elem ports[] = {{.svc_id = 5}, {.svc_id = 2}, {.svc_id = 2}, {.svc_id = 7}, {.svc_id = 0xFFFFFFFF}};
    cnu_svc_elem out[5]{};
    ASSERT_EQ(cnu_svc_get_services(ports, 5, out, nullptr), 2);
    EXPECT_STREQ(out[0].svc_name, "CNU-Service #02");
    EXPECT_STREQ(out[1].svc_name, "CNU-Service #05");
}

TEST(CnuPorts, RowBeyondThoseInUseGoesToItsOwnSlotAndIsFound) {
    ASSERT_EQ(set_port(3, 0, 4), 0);
    EXPECT_EQ(cnu_pdt_get_table_capacity(), 19);
    ASSERT_EQ(set_port(5, 3, 6), 0);
    EXPECT_EQ(cnu_pdt_get_elem(5, 3, nullptr, nullptr), 0);
    Image expected = default_ports();
    expected.words(0, {2, 40}).words(36 + 52 * 18, {4, 0, 0, 1}).words(36 + 52 * 39, {6, 0, 0, 1});
    EXPECT_EQ(table_image(ports_path), expected.content);
}

TEST(CnuPorts, NoMixOfSetsAndRemovalsLosesARow) {
    std::map<std::pair<uint32_t, int>, uint32_t> expected;
    std::mt19937 random(1);
    auto table = make<cnu_pdt_table>();
    for (uint32_t step = 0; step < 120; ++step) {
        const uint32_t device = 1 + random() % 2 + step / 40;
        const int port = static_cast<int>(random() % 12) - 1;
        if (random() % 3 == 0) {
            ASSERT_EQ(cnu_pdt_del_elem(device, port), 0);
            expected.erase({device, port});
            ASSERT_EQ(cnu_pdt_get_elem(device, port, nullptr, nullptr), -10);
            continue;
        }
        ASSERT_EQ(set_port(device, port, step), 0);
        expected[{device, port}] = step;
        ASSERT_EQ(cnu_pdt_get_table_data(table.get()), 0);
        std::map<std::pair<uint32_t, int>, uint32_t> found;
        for (const cnu_pdt_elem& row : std::span(table->rows, table->header.rows_in_use)) {
            found.insert({{row.dev_index, row.port}, row.svc_id});
        }
        ASSERT_TRUE(std::ranges::includes(found, expected)) << step;
        ASSERT_EQ(_cnu_pdt_sort_table_data(table.get()), 0) << step;
        expected = found;
        expected.erase({0, 0});
    }
}

TEST(CnuPorts, TableIsFullOnlyWhenEverySlotHoldsARowInUse) {
    ASSERT_EQ(set_port(256, 8, 1), 0);
    EXPECT_EQ(cnu_pdt_get_table_capacity(), 2304);
    EXPECT_EQ(set_port(300, 0, 1), -30);
    ASSERT_EQ(cnu_pdt_del_elem(1, 3), 0);
    EXPECT_EQ(set_port(300, 0, 1), 0);
    EXPECT_EQ(cnu_pdt_get_elem(256, 8, nullptr, nullptr), 0);
    EXPECT_EQ(cnu_pdt_get_table_version(), 3);

    std::vector<cnu_pdt_elem> out(20);
    EXPECT_EQ(cnu_pdt_get_ports(256, out.data(), 20, nullptr), 10) << "the copy ends with the table";
}

TEST(CnuPorts, NewKeyTakesAClearedSlotBeforeADefaultRow) {
    ASSERT_EQ(cnu_pdt_del_elem(1, 3), 0);
    ASSERT_EQ(set_port(300, 0, 7), 0);
    cnu_pdt_elem found{};
    EXPECT_EQ(cnu_pdt_get_elem(300, 0, &found, nullptr), 0);
    EXPECT_EQ(found.svc_id, 7u);
    EXPECT_EQ(cnu_pdt_get_elem(256, 8, nullptr, nullptr), 0);
    EXPECT_EQ(cnu_pdt_get_table_capacity(), 2304);
}

TEST(CnuPorts, RowOfDeviceZeroPortZeroIsNoClearedSlot) {
    ASSERT_EQ(set_port(0, 0, 9), 0);
    ASSERT_EQ(set_port(300, 1, 4), 0);
    cnu_pdt_elem found{};
    EXPECT_EQ(cnu_pdt_get_elem(0, 0, &found, nullptr), 0);
    EXPECT_EQ(std::tuple(found.svc_id, found.set_count), std::tuple(9u, 1u));
    EXPECT_EQ(cnu_pdt_get_elem(300, 1, nullptr, nullptr), 0);
}

TEST(CnuPorts, LookUpsAndRemovalsTakeThePortAsASigned16BitNumber) {
    cnu_pdt_elem found{};
    EXPECT_EQ(cnu_pdt_get_elem(2, 0x10008, &found, nullptr), 0);
    EXPECT_EQ(std::tuple(found.dev_index, found.port), std::tuple(2u, 8));

    ASSERT_EQ(set_port(1, -1, 5), 0);
    EXPECT_EQ(cnu_pdt_get_elem(1, 0xFFFF, &found, nullptr), 0);
    EXPECT_EQ(found.svc_id, 5u);

    ASSERT_EQ(cnu_pdt_del_elem(1, 0x10003), 0);
    EXPECT_EQ(cnu_pdt_get_elem(1, 3, nullptr, nullptr), -10);
    EXPECT_EQ(cnu_pdt_get_table_version(), 2);
}

TEST(CnuPorts, SortTakesDevicesAsUnsignedAndPortsAsSigned) {
    auto table = make<cnu_pdt_table>();
    table->rows[0] = {.dev_index = 0x80000000};
    table->rows[1] = {.dev_index = 1, .port = 0};
    table->rows[2] = {.dev_index = 1, .port = -1};
    EXPECT_GT(_cnu_pdt_sort_table_data(table.get()), 0);
    EXPECT_EQ(std::tuple(table->rows[2301].port, table->rows[2302].dev_index, table->rows[2303].dev_index),
              std::tuple(-1, 1, 0x80000000));
    EXPECT_EQ(_cnu_pdt_sort_table_data(nullptr), 0);
}

TEST(CnuPorts, QueriesCopyByDeviceOrByMac) {
    cnu_pdt_elem out[12]{};
    EXPECT_EQ(cnu_pdt_get_ports(3, out, 12, nullptr), 0);
    EXPECT_EQ(cnu_pdt_get_ports(2, out, 12, nullptr), 12);
    EXPECT_EQ(bytes(out), default_ports().content.substr(8 + 52 * 9, sizeof out));

    for (const int port : {7, 1, 4}) ASSERT_EQ(set_port(1, port, 1, numbered_mac(1)), 0);
    uint32_t version = 0;
    EXPECT_EQ(cnu_pdt_get_ports2("02:ab:cd:00:00:01", out, 2, &version), 2);
    EXPECT_EQ(std::tuple(out[0].port, out[1].port, out[2].dev_index, version), std::tuple(1, 4, 2, 3));
    EXPECT_EQ(cnu_pdt_get_ports2(numbered_mac(1).c_str(), out, 0, nullptr), 0);
    EXPECT_EQ(cnu_pdt_get_ports2(nullptr, out, 2, nullptr), -10);
}

}  // namespace
