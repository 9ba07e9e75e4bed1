// The small state files: pid, reboot token and version record.
#include <eoc/config.h>
#include <eoc/system.h>
#include <eoc/text.h>

#include "common/logger.h"
#include "common/replacement.h"
#include "eocdb/store_lock.h"

using namespace eoc;

namespace {

constexpr Logger logger{"eoc_sys_conf"};

constexpr char version_path[] = "/syscfg/net-snmp/etc/eoc_snmp.version";
constexpr char token_name[] = "snmpd.reboot.token";
constexpr char token_open_failed[] = "##ERR## open reboot token file **ERROR** !";

auto state_path(const char* name) { return Text<PATH_MAX>::format("%s/%s.pid", "/syscfg/net-snmp/etc", name); }

/// In place and without a lock: the heartbeat must not wait for a table's save.
int write_state(const char* name, Bytes content, const char* open_failed) {
    const auto path = state_path(name);
    const Descriptor file = open_file(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    if (!file) return logger.fail(EOC_CANNOT_OPEN, open_failed, path.c_str(), errno);
    return file.write_all(content) ? EOC_OK : EOC_SHORT_IO;
}

}  // namespace

int write_pid(const char* name, int pid) {
    if (!name) return EOC_BAD_ARGUMENT;
    return write_state(name, bytes_of(int32_t{pid}), "##ERR## open heartbeat signal file **ERROR** !");
}

int write_reboot_token() {
    char token[EOC_REBOOT_TOKEN_SIZE]{};
    get_local_date(token);
    return write_state(token_name, bytes_of(token), token_open_failed);
}

int read_reboot_token(char* out) {
    const auto path = state_path(token_name);
    const Descriptor file = open_file(path.c_str(), O_RDONLY);
    if (!file) return logger.fail(EOC_CANNOT_OPEN, token_open_failed, path.c_str(), errno);

    std::array<char, EOC_REBOOT_TOKEN_SIZE> token{};
    if (!file.read_all(mutable_bytes_of(token))) return EOC_SHORT_IO;
    token.back() = '\0';
    if (out) std::ranges::copy(token, out);
    return EOC_OK;
}

int get_version(eoc_version_record* out) {
    if (!out) return EOC_BAD_ARGUMENT;
    clear(*out);
    const Descriptor file = open_file(version_path, O_RDONLY);
    if (!file) return EOC_CANNOT_OPEN;
    return file.read_all(mutable_bytes_of(*out)) ? EOC_OK : EOC_SHORT_IO;
}

int set_version(const eoc_version_record* record) {
    if (!record) return EOC_BAD_ARGUMENT;
    const StoreLock lock;
    Replacement file(version_path);
    if (!file) return EOC_CANNOT_OPEN;
    return file.write(bytes_of(*record)) && file.commit() ? EOC_OK : EOC_SHORT_IO;
}
