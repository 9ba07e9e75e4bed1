#include <fcntl.h>
#include <sys/file.h>

#include "tests/support/rounds.h"

using namespace test;

namespace {

using Ids = std::vector<uint32_t>;

di_elem device(uint32_t id, uint8_t role = DI_ROLE_CNU, uint8_t status = DI_ONLINE) {
    di_elem record{.id = id, .parent_id = 1, .role = role, .status = status};
    put_text(record.mac, numbered_mac(id));
    return record;
}

int store(const di_elem& record, bool new_id = false) { return _set_di_elem(&record, new_id); }

Ids listed(uint8_t role = 255, uint8_t status = 255) {
    di_node* list = nullptr;
    const int count = get_di_elem_list(role, status, &list);
    Ids ids;
    for (const di_node* node = list; node; node = node->next) ids.push_back(node->elem.id);
    free_di_list(list);
    EXPECT_EQ(count, ids.size());
    EXPECT_EQ(get_di_elem_count(role, status), count);
    return ids;
}

TEST(DeviceTable, FindsAndFiltersRecords) {
    EXPECT_EQ(listed(), Ids{});
    di_elem clt = device(1, DI_ROLE_CLT);
    put_text(clt.mac, "00:b0:52:aa:bb:cc");
    clt.previous_link_stats_time = 77;
    for (const di_elem& record : {clt, device(7), device(3, DI_ROLE_CNU, DI_OFFLINE)}) ASSERT_EQ(store(record), 0);

    EXPECT_EQ(bytes(record_of("00:B0:52:AA:BB:CC")), bytes(clt));
    EXPECT_EQ(get_di_elem("00:B0:52:AA:BB:C", nullptr), -10);
    di_elem found{};
    EXPECT_EQ(get_di_elem2(1, 7, &found), 0);
    EXPECT_EQ(found.mac, numbered_mac(7));
    EXPECT_EQ(get_di_elem2(2, 7, nullptr), -10);

    EXPECT_EQ(listed(), (Ids{1, 7, 3}));
    EXPECT_EQ(listed(DI_ROLE_CNU), (Ids{7, 3}));
    EXPECT_EQ(listed(255, DI_ONLINE), (Ids{1, 7}));
    EXPECT_EQ(listed(DI_ROLE_CLT, DI_OFFLINE), Ids{});
    EXPECT_EQ(get_di_elem_list(255, 255, nullptr), -1);
    EXPECT_EQ(_set_di_elem(nullptr, 0), -1);
}

TEST(DeviceTable, NewIdsGoOnlyToAddedRecordsAndAnIdOfZeroEndsTheTable) {
    for (const uint32_t id : {50, 60, 70}) store(device(id), true);
    EXPECT_EQ(listed(), (Ids{1, 2, 3}));
    EXPECT_EQ(record_of(numbered_mac(60)).parent_id, 2);

    di_elem second = device(60);
    store(second, true);
    EXPECT_EQ(listed(), (Ids{1, 60, 3}));
    second.id = 0;
    store(second);
    EXPECT_EQ(listed(), Ids{1});
}

TEST(DeviceTable, FullTableRefusesOnlyNewRecordsUntilOneIsRemoved) {
    ASSERT_EQ(get_di_tbl_capacity(), 260);
    for (uint32_t id = 1; id <= 260; ++id) ASSERT_EQ(store(device(id)), 0);
    EXPECT_EQ(store(device(261)), -30);
    EXPECT_EQ(store(device(260, DI_ROLE_CLT)), 0);

    EXPECT_EQ(del_di_one_elem(numbered_mac(1).c_str()), 0);
    EXPECT_EQ(del_di_one_elem(numbered_mac(1).c_str()), -10);
    EXPECT_EQ(listed().size(), 259);
    EXPECT_EQ(store(device(261)), 0);
    const Ids ids = listed();
    EXPECT_EQ((Ids{ids[0], ids[258], ids[259]}), (Ids{2, 260, 261}));

    EXPECT_EQ(_reset_di_tbl(), 0);
    EXPECT_EQ(listed(), Ids{});
}

TEST(DeviceTable, AgeingRemovesCnusOfflineForMoreThan300Seconds) {
    sim::clock::freeze(10'000);
    const struct {
        uint8_t role, status;
        uint32_t seconds_ago;
    } cases[] = {{1, 0, 9000}, {2, 0, 301}, {2, 0, 9000}, {2, 0, 300}, {2, 1, 9000}, {0, 0, 301}};
    for (uint32_t id = 0; const auto& [role, status, seconds_ago] : cases) {
        di_elem record = device(++id, role, status);
        record.status_change_time = 10'000 - seconds_ago;
        store(record);
    }
    EXPECT_EQ(get_sec_time(), 10'000);
    EXPECT_EQ(_check_di_table(1), 3);
    EXPECT_EQ(listed(), (Ids{1, 4, 5}));
    for (const auto& [id, slot] : {std::pair{2, "|1|"}, {3, "|1|"}, {6, "|3|"}})
        EXPECT_EQ(in_err_log("--NTF-- kick out a AGED absent device node !|" + numbered_mac(id) + slot), 1);
}

TEST(DeviceTable, DumpsItsRecords) {
    const di_elem record{.id = 12,
                         .parent_id = 1,
                         .mac = "M",
                         .role = 2,
                         .tei = 3,
                         .nid = "N",
                         .snid = 4,
                         .cco_tei = 5,
                         .cco_mac = "C",
                         .bridged_mac = "B",
                         .station_count = 6,
                         .status = 1,
                         .firmware_version = "V",
                         .port_count = 4,
                         .last_answer_round = 9};
    store(record);
    EXPECT_EQ(printed_by([] { _dump_di_tbl(0); }),
              "======== " + from_hex("c9e8b1b8d7b4ccacb1edd0c5cfa2") + " ========\n");
    EXPECT_EQ(in_trc_log("|PC:   9, SP:1, ID: 12, MAC-M, RO:2, ST:1, NID-N, SNID: 4, TEI: 3, CCo_TEI: 5, STA: 6, "
                         "CCo-C, BDA-B, PORTS:4|DUMP|12|"),
              1);
    const di_node node{record};
    EXPECT_EQ(printed_by([&] { dump_di_list(&node); }), "12 : M, 2, V.\n");
}

TEST(DeviceTable, IsBusyWhileAnotherCallerHoldsIt) {
    store(device(1));
    // A locked dump stays in the table for as long as it waits for the trace log.
    const int log = open("/syscfg/net-snmp/trc.log", O_WRONLY | O_CREAT, 0666);
    flock(log, LOCK_EX);
    std::jthread dumper([](const std::stop_token& stop) {
        while (!stop.stop_requested()) _dump_di_tbl(1);
    });
    EXPECT_TRUE(eventually([] { return get_di_elem_count(255, 255) == -20; }));

    di_node stale{};
    di_node* list = &stale;
    EXPECT_EQ(get_di_elem_list(255, 255, &list), -20);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(get_di_elem(numbered_mac(1).c_str(), nullptr), -20);
    EXPECT_EQ(get_di_elem2(1, 1, nullptr), -20);
    EXPECT_EQ(get_di_elem2(0, 1, nullptr), -10);
    EXPECT_EQ(store(device(2)), -20);
    EXPECT_EQ(_check_di_table(1), -20);
    EXPECT_EQ(_check_di_table(0), 0);
    EXPECT_EQ(in_err_log("##ERR## wait mutex fail !|_set_di_elem|"), 1);
    EXPECT_EQ(in_err_log("##ERR## wait mutex fail !|clean device nodes table|"), 1);
    dumper.request_stop();
    close(log);
}

}  // namespace
