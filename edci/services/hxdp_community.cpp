// The community lines of the agent's own configuration.
#include <eoc/hxdp.h>
#include <strings.h>

#include "common/lines.h"
#include "common/lock.h"
#include "common/replacement.h"

using namespace eoc;

namespace {

constexpr char folder[] = "/syscfg/net-snmp/etc";
constexpr char path[] = "/syscfg/net-snmp/etc/snmo.conf";
constexpr std::string_view prefix = "com2sec mynetwork 0.0.0.0/0     ";

bool is_community_line(std::string_view line) {
    line = trimmed(line);
    return line.size() > prefix.size() && strncasecmp(line.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

int write_public(const char* community, int which) {
    if (!community || has_line_break(community)) return HXDP_FAILED;

    const FileLock writers(open_file(folder, O_RDONLY));
    const Stream old_file = open_stream(path, "r");
    if (!old_file || access(path, W_OK) != 0) {
        printf("open error\n");
        return HXDP_FAILED;
    }
    if (which != 1 && which != 2) return EOC_OK;

    Replacement new_file(path);
    int found = 0;
    const bool read_whole = for_each_line(old_file, [&](std::string_view line) {
        if (is_community_line(line) && ++found == which) {
            new_file.write(prefix);
            new_file.write(community);
            line = "\n";
        }
        new_file.write(line);
    });
    if (!read_whole) return HXDP_FAILED;
    if (found < which) return EOC_OK;
    // Without a community the line would be the bare prefix, which is no longer a community line.
    if (trimmed(community).empty() || !new_file.commit()) return HXDP_FAILED;
    return EOC_OK;
}
