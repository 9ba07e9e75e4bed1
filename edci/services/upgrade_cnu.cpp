// Staging a CNU's firmware and PIB for the device-control thread.
#include <eoc/device_info.h>
#include <sys/stat.h>

#include "common/lines.h"
#include "common/shell.h"
#include "edci/manage/control_queue.h"
#include "edci/platform/message.h"
#include "edci/services/upgrade.h"

using namespace eoc;
using namespace eoc::upgrade;

namespace {

constexpr char archive_path[] = "/syscfg/update/update_cnu.tar.gz";
constexpr char list_path[] = "/syscfg/update/update_file.txt";
constexpr char members_path[] = "/syscfg/update/update_cnu.members";

constexpr size_t longest_list = 64 << 10;

// The executor keeps the queue busy for as long as another CNU's upgrade takes.
constexpr int queue_patience_seconds = 60;

using List = ListValue[UPGRADE_LIST_VALUES];

// The archive.

/// Whether tar can list the archive, and each line of the listing is `acceptable`.
bool every_member(const char* listing_options, bool (*acceptable)(std::string_view line)) {
    bool all = run_shell(R"(/bin/tar "$1" "$2" > "$3")", listing_options, archive_path, members_path) == 0;
    const bool read_whole = for_each_line(
        open_stream(members_path, "r"), [&](std::string_view line) { all = all && acceptable(split_off(line, '\n')); });
    unlink(members_path);
    return all && read_whole;
}

/// The archive is unpacked by root, so it must not be able to write anywhere but in the staging folder.
bool unpack_archive() {
    if (!every_member("ztf", stays_in_folder) || !every_member("ztvf", lists_file_or_folder)) return false;
    unlink(list_path);
    return run_shell("/bin/tar zxf  /syscfg/update/update_cnu.tar.gz  -C /syscfg/update/") == 0;
}

void give_up(uint32_t index) {
    set_update_status(index, CNU_UPDATE_FAILED);
    run_command("rm -rf  /syscfg/update/*");
}

// The list.

void trim(ListValue& value) { set_text(value, trimmed(text_of(value))); }

bool names_staged_file(const ListValue& name) {
    if (strcasecmp(name, "NO") == 0 || !stays_in_folder(name)) return false;
    const auto path = Text<sizeof staging_folder + sizeof name>::format("%s%s", staging_folder, name);
    struct stat file {};
    return lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && file.st_size > 0;
}

bool names_stay_in_folder(const List& list) {
    return stays_in_folder(list[firmware_name]) && stays_in_folder(list[pib_name]) &&
           stays_in_folder(list[name_of_pib_with_firmware]);
}

// The requests.

bool has_failed(uint32_t index) {
    const auto row = update_info_of(index);
    return row && row->status == CNU_UPDATE_FAILED;
}

bool queue_request(dcl_op op, uint32_t index, bool follows_firmware = false) {
    const auto add = [=]() -> int {
        HeldQueue queue("add_dcl_node");
        // The executor may take the firmware before the PIB is queued, whose success would then hide its failure.
        // While the queue is held, the firmware has either left its outcome in the row or shares the PIB's pass.
        if (follows_firmware && has_failed(index)) return UPGRADE_FAILED;
        // It takes the CNU's address from the row, not from the request.
        return queue.add(lma_text, DI_ROLE_CNU, op, index);
    };
    int result = add();
    for (int waited = 0; result == EOC_BUSY && waited < queue_patience_seconds; ++waited) {
        sleep(1);
        result = add();
    }
    if (result < 0) logger.common("****ERROR!cnu--UPdate- request not queued", result);
    return result >= 0;
}

/// Whether anything was queued. From the first request on the row is the executor's, so it is written before, once.
bool queue_listed_files(uint32_t index) {
    List list{};
    int has_firmware = 0, has_pib = 0;
    prasing_update_file(list);
    update_nvm_pib_file(list, &has_firmware, &has_pib);
    trim(list[name_of_pib_with_firmware]);
    if (!names_stay_in_folder(list) || (!has_firmware && !has_pib)) {
        logger.common("****ERROR!cnu--UPdate- no usable file in the list", 0);
        return false;
    }

    change_update_info(index, [&](cnu_update_info& row) {
        row.status = CNU_UPDATE_QUEUED;
        if (has_firmware) set_text(row.nvm_file, list[firmware_name]);
        set_text(row.pib_file, list[has_pib ? pib_name : name_of_pib_with_firmware]);
    });
    // A PIB that goes with a new firmware must not reach the CNU alone.
    if (has_firmware && !queue_request(DCL_OP_UPGRADE_FIRMWARE, index)) return false;
    const bool pib_queued = has_pib && queue_request(DCL_OP_UPDATE_PIB, index, has_firmware);
    return has_firmware || pib_queued;
}

}  // namespace

int UpdateCnu(const update_info* request, const FtpLoginInfo* login) {
    if (!request) return UPGRADE_FAILED;
    logger.common("UpdateCnu.updatetype==", static_cast<int>(request->updatetype));
    const uint32_t index = request->record.id_b;
    if (set_update_status(index, CNU_UPDATE_STARTED) != EOC_OK) {
        logger.common("****ERROR!cnu--UPdate- no such CNU index", static_cast<int>(index));
        return UPGRADE_FAILED;
    }

    if (const int fetched = fetch(login, archive_path); fetched != EOC_OK) {
        logger.common("****ERROR!cnu--UPdate-FTPGetFile  Failed*****", fetched);
        set_update_status(index, CNU_UPDATE_DOWNLOAD_FAILED);
        unlink(archive_path);
        remove_fetched_images();
        return UPGRADE_FAILED;
    }
    set_update_status(index, CNU_UPDATE_FETCHED);

    if (!unpack_archive()) {
        // "解压失败": unpacking failed
        logger.common("****ERROR!cnu--UPdate- \xBD\xE2\xD1\xB9\xCA\xA7\xB0\xDC", 0);
        give_up(index);
        return UPGRADE_FAILED;
    }
    // "解压成功": unpacked
    logger.common("****OK!cnu--UPdate- \xBD\xE2\xD1\xB9\xB3\xC9\xB9\xA6", 0);

    if (!queue_listed_files(index)) give_up(index);
    return EOC_OK;
}

int prasing_update_file(char values[][UPGRADE_LIST_VALUE_SIZE]) {
    const Stream file = open_stream(list_path, "r");
    const Heap<char> text = allocate<char>(longest_list);
    if (!values || !file || !text) return UPGRADE_FAILED;
    decode_upgrade_list({text.get(), fread(text.get(), 1, longest_list, file.get())}, {values, UPGRADE_LIST_VALUES});
    return EOC_OK;
}

int update_nvm_pib_file(char values[][UPGRADE_LIST_VALUE_SIZE], int* has_firmware, int* has_pib) {
    if (!values) return EOC_BAD_ARGUMENT;
    trim(values[firmware_name]);
    trim(values[pib_name]);
    give(has_firmware, names_staged_file(values[firmware_name]));
    give(has_pib, names_staged_file(values[pib_name]));
    return EOC_OK;
}
