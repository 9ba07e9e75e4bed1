// Requests to the Ethernet driver.
#include <linux/sockios.h>

#include "edci/platform/interface.h"
#include "edci/platform/wait.h"
#include "edci/switch/ks8695p.h"

namespace eoc::ks8695p {
namespace {

constexpr unsigned long switch_ioctl = SIOCDEVPRIVATE + 15;

// The length is all that tells the driver a read from a write.
constexpr uint16_t read_length = 10;
constexpr uint16_t write_length = 12;

/// The switch engine needs its accesses spaced.
constexpr int pause_after_access = 20;

std::optional<uint32_t> access_register(uint16_t length, uint32_t reg, uint32_t value, Failures failures) {
    const Driver driver(failures);
    if (!driver) return std::nullopt;
    Ks8695pIoctlRequest request{
        .typeId = Ks8695pIoctlRequest::access_register, .length = length, .subId = reg, .words = {value}};
    if (!driver.ask(request)) {
        if (failures == Failures::logged) log_refusal();
        return std::nullopt;
    }
    delay_sleep(pause_after_access);
    return request.words[0];
}

}  // namespace

Driver::Driver(Failures failures) : socket_(open_socket(AF_INET, SOCK_RAW, IPPROTO_RAW)) {
    if (!socket_ && failures == Failures::logged) {
        logger.error("**ERR** ks8695p : create socket **FAILED** !", "IPPROTO_RAW", errno);
    }
}

bool Driver::ask(Ks8695pIoctlRequest& request) const {
    ifreq interface = interface_request(head_end_interface);
    interface.ifr_data = reinterpret_cast<char*>(&request);
    return ioctl(socket_.get(), switch_ioctl, &interface) >= 0;
}

void log_refusal() { logger.error("**ERR** ks8695p : call [ioctl] to config **FAILED** !", "IPPROTO_RAW", errno); }

std::optional<uint32_t> read_register(uint32_t reg, Failures failures) {
    return access_register(read_length, reg, 0, failures);
}

int write_register(uint32_t reg, uint32_t value, Failures failures) {
    return access_register(write_length, reg, value, failures) ? EOC_OK : failed;
}

}  // namespace eoc::ks8695p

int delay_sleep(int thousands) {
    eoc::spin(thousands);
    return 0;
}
