/*
 * Checks the port templates and the per-device port settings, which live in two System V shared
 * memory segments backed by two files. The first call sets up both segments from the files,
 * writing defaults where a file is absent; later calls work on the segments and save changes to
 * disk. segment() reads the memory as another program would, so the tests can compare it with the
 * files. The key files have to exist before the first call, which the fixture sees to.
 */
#include <eoc/device_ports.h>

#include <sys/shm.h>
#include <unistd.h>

#include "tests/eocdb/tables/image.h"

using namespace test;

namespace {

constexpr char templates_path[] = "/syscfg/eoc_dpc_def.dat";
constexpr char devices_path[] = "/syscfg/eoc_dpc_conf.dat";
constexpr char devices_tag[] = "TORVANE.EOC.DEV.PORTS.CONF";
constexpr char templates_key[] = "/syscfg/EOC_DPC_TPL_KEY_CTL";
constexpr char devices_key[] = "/syscfg/EOC_DPC_CONF_KEY_CTL";

/// What another program finds in a segment; nothing when there is none.
std::string segment(const char* key_file, int project_id) {
    // Size 0 without flags looks up an existing segment and never creates one.
    const int id = shmget(ftok(key_file, project_id), 0, 0);
    shmid_ds status{};
    if (id < 0 || shmctl(id, IPC_STAT, &status) != 0) return "";
    // Read before the shmat below, which would itself count as an attachment. Zero means that no
    // process keeps the segment mapped between calls.
    EXPECT_EQ(std::tuple(status.shm_perm.mode & 0777, status.shm_nattch), std::tuple(0660, 0));
    const void* memory = shmat(id, nullptr, 0);
    std::string content(static_cast<const char*>(memory), status.shm_segsz);
    shmdt(memory);
    return content;
}

int traced(std::string_view comment) { return occurrences(read_file("/syscfg/net-snmp/eoc_dpc_trc.log"), comment); }

int add(int number) { return edp_add_dev_node(numbered_mac(number).c_str()); }

struct DevicePorts : testing::Test {
    DevicePorts() {
        write_file(templates_key, "");
        write_file(devices_key, "");
    }
};

TEST_F(DevicePorts, FirstUseFillsFilesAndSegmentsWithTheDefaults) {
    // 16 templates of 644 bytes: the id at 0, the name at 2 and 16 port entries of 32 bytes from
    // 132, as 132 + 512 = 644. Port 3 of template 2 starts at 1288 + 132 + 96 = 1516.
    Image doc(10304);
    for (int id = 0; id < 16; ++id) {
        // 配置模板_, 默认配置模板
        doc.byte(644 * id, id)
            .text(644 * id + 2, id ? "\xC5\xE4\xD6\xC3\xC4\xA3\xB0\xE5_" + std::to_string(id)
                                   : "\xC4\xAC\xC8\xCF\xC5\xE4\xD6\xC3\xC4\xA3\xB0\xE5");
        for (int port = 0; port < 16; ++port)
            doc.byte(644 * id + 132 + 32 * port, port).byte(644 * id + 135 + 32 * port, 1);
    }
    tpl_def def{};
    // The id is cut to its low byte: 271 - 256 = 15.
    ASSERT_EQ(edp_get_tpl_def(256 + 15, &def), 0);
    EXPECT_EQ(bytes(def), doc.content.substr(644 * 15));
    EXPECT_EQ(read_file(templates_path), table_file("TORVANE.EOC.DEV.PORTS.DEF", 0, doc.content));
    EXPECT_EQ(read_file(devices_path), table_file(devices_tag, 0, Image(9216).content));
    EXPECT_EQ(segment(templates_key, 190), doc.content);
    EXPECT_EQ(segment(devices_key, 191), Image(9216).content);
}

TEST_F(DevicePorts, FirstUseIsTriedAgainUntilItWorks) {
    unlink(devices_key);
    // The argument is null, yet the answer is -2, because the setup runs before the argument is
    // checked. Once the setup has worked, the same call gives -1.
    EXPECT_EQ(edp_get_tpl_doc(nullptr), -2);
    EXPECT_EQ(in_err_log("SHM-BLOCK init ERR: ftok|/syscfg/EOC_DPC_CONF_KEY_CTL|2|"), 1);
    write_file(devices_key, "");
    // An empty file is an error and not a reason to write defaults, so the setup stays undone.
    // With a readable file it succeeds and carries on from version 7 and the device saved there.
    write_file(devices_path, "");
    EXPECT_EQ(add(1), -41);
    write_file(devices_path, table_file(devices_tag, 7, Image(9216).text(0, numbered_mac(1)).content));
    EXPECT_EQ(add(2), 0);
    EXPECT_EQ(read_file(devices_path),
              table_file(devices_tag, 8, Image(9216).text(0, numbered_mac(1)).text(36, numbered_mac(2)).content));
    EXPECT_EQ(edp_get_tpl_doc(nullptr), -1);
    EXPECT_EQ(edp_del_dpc_item(nullptr), -1);
}

TEST_F(DevicePorts, TemplatesAreReplacedButNeverAdded) {
    tpl_def def{.id = 20, .flag = 1, .ver = 5};
    EXPECT_EQ(edp_set_tpl_def(&def), -10);
    def.id = 3;
    EXPECT_EQ(edp_set_tpl_def(&def), 0);
    EXPECT_EQ(table_image(templates_path).substr(644 * 3, 644), bytes(def));

    tpl_doc doc{};
    ASSERT_EQ(edp_get_tpl_doc(&doc), 0);
    doc.templates[3].id = 20;
    // Replacing the whole document can change ids, so 3 disappears and 20 exists. The file is at
    // version 2, as the refused call at the start saved nothing.
    EXPECT_EQ(edp_set_tpl_doc(&doc), 0);
    EXPECT_EQ(edp_get_tpl_def(3, &def), -10);
    EXPECT_EQ(edp_get_tpl_def(20, &def), 0);
    EXPECT_EQ(read_file(templates_path), table_file("TORVANE.EOC.DEV.PORTS.DEF", 2, bytes(doc)));
    EXPECT_EQ(traced("== DEV PORTS DEF TEMPLATE DOC ==\ndata length : 10304"), 2);
}

TEST_F(DevicePorts, ItemsStayPackedAndEveryAddOrRemovalSaves) {
    for (const int number : {1, 2, 2, 3}) ASSERT_EQ(add(number), 0);
    dpc_item item{.mac = "02:ab:cd:00:00:04", .tpl = 2, .it_ver = 9}, read{};
    EXPECT_EQ(edp_set_dpc_item(&item), -10);
    EXPECT_EQ(traced("-- DEV PORTS CONF TABLE --"), 0);
    // Turns the unknown device 4 into device 3, which is listed, so the same call now succeeds.
    item.mac[16] = '3';
    EXPECT_EQ(edp_set_dpc_item(&item), 0);
    for (int time = 0; time < 2; ++time) EXPECT_EQ(edp_del_dpc_item(numbered_mac(1).c_str()), 0);
    // One successful set and two removals make three; adds do not write this trace.
    EXPECT_EQ(traced("-- DEV PORTS CONF TABLE --"), 3);

    EXPECT_EQ(edp_get_dpc_item(numbered_mac(1).c_str(), &read), -10);
    EXPECT_EQ(edp_get_dpc_item(numbered_mac(3).c_str(), &read), 0);
    EXPECT_EQ(bytes(read), bytes(item));
    // Version 7 stands for four adds, one set and two removals. The repeated add and the removal
    // of an absent device saved as well. Device 2 has moved up to byte 0 and device 3 to byte 36.
    EXPECT_EQ(read_file(devices_path),
              table_file(devices_tag, 7, Image(9216).text(0, numbered_mac(2)).text(36, bytes(item)).content));
}

TEST_F(DevicePorts, ProcessesThatComeAndGoLoseNoItem) {
    const auto add_in_new_processes = [](int first) {
        // Each batch of four runs in a process of its own, which has to join the existing segment
        // instead of starting afresh. Four workers with 16 batches each cover 0 to 255 and fill
        // the 256 slots.
        for (int batch = first; batch < first + 64; batch += 4) {
            EXPECT_TRUE(succeeded(start_process([=] {
                for (int number = batch; number < batch + 4; ++number) EXPECT_EQ(add(number), 0);
            })));
        }
    };
    std::vector<pid_t> workers;
    for (const int first : {0, 64, 128, 192}) workers.push_back(start_process([=] { add_in_new_processes(first); }));
    for (const pid_t worker : workers) EXPECT_TRUE(succeeded(worker));

    // Holds only if changing the segment and saving it form one step across processes; otherwise
    // an older copy could reach the disk last.
    EXPECT_EQ(segment(devices_key, 191), table_image(devices_path));
    dpc_item item{};
    for (int number = 0; number < 256; ++number) EXPECT_EQ(edp_get_dpc_item(numbered_mac(number).c_str(), &item), 0);
    EXPECT_EQ(add(256), -30);
    EXPECT_EQ(edp_del_dpc_item(numbered_mac(0).c_str()), 0);
    EXPECT_EQ(add(256), 0);
}

TEST_F(DevicePorts, ChangeStaysInTheSegmentWhenItsSaveFails) {
    // This add also does the setup, which has to be finished before the disk is full.
    ASSERT_EQ(add(1), 0);
    const FullDisk full;
    // The segment is changed before the save and not rolled back, so -41 does not mean that the
    // device is absent.
    EXPECT_EQ(add(2), -41);
    dpc_table table{};
    EXPECT_EQ(edp_get_dpc_table(&table), 0);
    EXPECT_EQ(table.rows[1].mac, numbered_mac(2));
}

TEST_F(DevicePorts, RemovedSegmentsStayAwayForThisProcess) {
    EXPECT_EQ(printed_by([] { EXPECT_EQ(edp_shm_remove(), 0); }),
              "SHM-BLOCK - EoC-DPC-DEF-TPL - share memory block removed >> SUCCECC >> !\n"
              "SHM-BLOCK - EoC-DPC-CONF-TBL - share memory block removed >> SUCCECC >> !\n");
    EXPECT_EQ(in_com_log("share memory block removed"), 2);
    EXPECT_EQ(segment(templates_key, 190) + segment(devices_key, 191), "");
    // The setup has already succeeded in this process and is not repeated, so calls fail with -50
    // instead of creating the segments anew. The second removal logs one shmget error per segment.
    EXPECT_EQ(add(1), -50);
    EXPECT_EQ(in_err_log("SHM-CONF get shm id ERR: shmget"), 1);
    EXPECT_EQ(edp_shm_remove(), -50);
    EXPECT_EQ(in_err_log("SHM-BLOCK remove ERR: shmget"), 2);
    EXPECT_EQ(in_err_log("SHM-BLOCK remove device config table share memory ERROR !"), 1);
}

TEST_F(DevicePorts, SizeReportReadsLikeThis) {
    const std::string rule = std::string(53, '-') + "\n";
    // The sizes follow from each other: 16 * 644 = 10304, 256 * 36 = 9216, and their sum 19520
    // divided by 1024 gives 19.0625 KB.
    EXPECT_EQ(printed_by(edp_size_test), rule + R"(--- SIZE OF : 1 port config definition   : 32
--- SIZE OF : 1 device ports definition  : 644
--- SIZE OF : whole ports templates doc  : 10304, 10.062500 KB
--- SIZE OF : 1 device ports config      : 36
--- SIZE OF : devices ports config table : 9216, 9.000000 KB
--- SIZE OF : PCD + DPC block            : 19520, 19.062500 KB
)" + rule);
}

}  // namespace
