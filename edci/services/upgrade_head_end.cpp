// Checking and installing the head-end's own image.
#include <sys/stat.h>

#include "common/descriptor.h"
#include "common/thread.h"
#include "edci/services/upgrade.h"

using namespace eoc;
using namespace eoc::upgrade;

namespace {

constexpr char fetched_image[] = "/tmp/upgrade.bin";
constexpr char installed_image[] = "/syscfg/upgrade.bin";

// The CRC-32 of IEEE 802.3.

constexpr uint32_t no_crc = 0xFFFFFFFF;

constexpr auto crc_table = [] {
    constexpr uint32_t reflected_polynomial = 0xEDB88320;
    std::array<uint32_t, 256> table{};
    for (uint32_t byte = 0; byte < table.size(); ++byte) {
        uint32_t rest = byte;
        for (int bit = 0; bit < 8; ++bit) rest = rest >> 1 ^ (rest & 1 ? reflected_polynomial : 0);
        table[byte] = rest;
    }
    return table;
}();

/// The CRC of what gave `crc`, followed by `bytes`. That of nothing is 0.
uint32_t extend_crc(uint32_t crc, Bytes bytes) {
    crc = ~crc;
    for (const uint8_t byte : bytes) crc = crc >> 8 ^ crc_table[(crc ^ byte) & 0xFF];
    return ~crc;
}

// The check.

[[gnu::format(printf, 1, 2)]] bool invalid(const char* reason, ...) {
    va_list arguments;
    va_start(arguments, reason);
    vprintf(reason, arguments);
    va_end(arguments);
    return false;
}

bool is_valid_image(const char* path, off_t size) {
    const off_t payload_size = size - off_t{image_header_size};
    if (payload_size <= 0) return invalid("upgrade failed, download %s failed, in_file_len= \n", path);

    const Descriptor file = open_file(path, O_RDONLY);
    if (!file) return invalid("%s: open %s error", logger.module, path);
    uint8_t bytes[image_header_size];
    if (!file.read_all(bytes)) return invalid("read file[%s] header failed!\n", path);
    const fileHeader header = decode_image_header(bytes);

    if (header.FileLength != payload_size) {
        return invalid(
            "\n[Error] %s length=%d,  file length-256=%d, fileHeader.FileLength = %d, not equal, upgrade file invalid "
            "!\n",
            path, static_cast<int>(size), static_cast<int>(payload_size), static_cast<int>(header.FileLength));
    }
    if (const Text<sizeof header.deviceType + 1> type(text_of(header.deviceType)); type.view() != "6400") {
        return invalid("fileHeader.deviceType = %s, not valid!\n", type.c_str());
    }
    const uint32_t crc = GetFileCRC32(path, image_header_size);
    return crc == header.CRC || invalid("fileHeader.CRC = %d crc32Value = %d , not valid!\n",
                                        static_cast<int>(header.CRC), static_cast<int>(crc));
}

// The installation.

void remove_old_software() {
    constexpr struct {
        const char* command;
        unsigned pause_seconds;
    } removals[] = {{"rm -rf /syscfg/web", 2},
                    {"rm -rf /syscfg/*.bin", 1},
                    {"rm -rf /syscfg/*.tar.gz", 1},
                    {"rm -rf /syscfg/net-snmp/*.log", 1}};
    for (const auto& removal : removals) {
        run_command(removal.command);
        sleep(removal.pause_seconds);
    }
}

int store_status(swup_conf_elem& record, swup_status status) {
    record.status = status;
    const int result = swup_conf_set_elem(&record);
    if (result != EOC_OK) logger.common("*****swup_conf_set_elem ERROR", result);
    return result;
}

}  // namespace

int UpdateTuvo(update_info* request, const FtpLoginInfo* login) {
    if (!request || (request->updatetype != UPGRADE_HEAD_END && request->updatetype != UPGRADE_HEAD_END_2)) {
        return UPGRADE_FAILED;
    }
    swup_conf_elem& record = request->record;
    store_status(record, SWUP_STARTED);

    const int fetched = fetch(login, fetched_image);
    logger.common("ftp_get_file  ret = ", fetched);
    if (fetched != EOC_OK) {
        logger.common("*****ERROR!!! FtpGetFile Failed ", fetched);
        store_status(record, SWUP_FETCH_FAILED);
        remove_fetched_images();
        return UPGRADE_FAILED;
    }
    if (const int checked = checkUpgrade(fetched_image); checked != EOC_OK) {
        logger.common("*ERROR**checkUpgrade Failed  result", checked);
        return store_status(record, SWUP_FETCH_FAILED);
    }
    store_status(record, SWUP_FETCHED);

    store_status(record, SWUP_DONE);  // now, because the installation ends in a reboot
    const int installed = web_upgrade_main();
    if (installed == EOC_OK) return EOC_OK;
    logger.common("**ERROR** web_upgrade_process() failed !", installed);
    store_status(record, SWUP_FAILED);
    return UPGRADE_FAILED;
}

int web_upgrade_main() {
    logger.common("****enter web_upgrade_main()****", 0);
    sleep(2);
    if (checkUpgrade(fetched_image) != EOC_OK) return UPGRADE_FAILED;

    remove_old_software();
    run_command("cp -a /tmp/upgrade.bin /syscfg");
    if (!file_exists(installed_image)) return UPGRADE_FAILED;
    if (checkUpgrade(installed_image) != EOC_OK) {
        logger.common("==>> syscfg/upgrade.bin exit,but invalid", 0);
        return UPGRADE_FAILED;
    }

    sleep(10);
    logger.common("==>> syscfg/upgrade.bin exit,and valid ,start reboot system", 0);
    return run_command("/sbin/reboot");
}

int web_upgrade_process() {
    const auto install = [](void*) -> void* {
        web_upgrade_main();
        return nullptr;
    };
    pthread_t thread{};
    const int error = start_thread(thread, install);
    return error == 0 ? EOC_OK : logger.fail(UPGRADE_FAILED, "web_upgrade start fail", "pthread_create", error);
}

int checkUpgrade(const char* path) {
    if (!path) return UPGRADE_FAILED;
    struct stat file {};
    if (stat(path, &file) != 0) {
        printf("file %s not existed , upgrade failed!\n", path);
        printf("\n[Error]---upgrade file %s no exist ---\n", path);
        return UPGRADE_FAILED;
    }
    if (is_valid_image(path, file.st_size)) return EOC_OK;

    printf("\n---beginto delet file %s---\n", path);
    remove(path);
    sleep(3);
    return UPGRADE_FAILED;
}

uint32_t GetFileCRC32(const char* path, int offset) {
    const Stream file = path ? open_stream(path, "r") : nullptr;
    if (!file || fseek(file.get(), offset, SEEK_SET) != 0) return no_crc;

    uint32_t crc = 0;
    uint8_t piece[1024];
    while (const size_t length = fread(piece, 1, sizeof piece, file.get())) crc = extend_crc(crc, {piece, length});
    return ferror(file.get()) || ftell(file.get()) == offset ? no_crc : crc;
}

uint32_t Get_CRC(const void* bytes, int length) {
    return extend_crc(0, Bytes(static_cast<const uint8_t*>(bytes), bytes ? std::max(length, 0) : 0));
}
