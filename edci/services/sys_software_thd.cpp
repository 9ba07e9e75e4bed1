// The upgrade service's thread, and the way of a request to it.
#include <eoc/agent.h>
#include <sys/socket.h>

#include "common/descriptor.h"
#include "common/thread.h"
#include "edci/platform/wait.h"
#include "edci/services/upgrade.h"

using namespace eoc;
using namespace eoc::upgrade;

int g_soft_upgrade_flag = 1;

namespace {

constexpr int request_wait_ms = 100;

pthread_t g_soft_trap_thd_id;
Flag g_soft_thd_running_flag;
Flag thread_started;  // also before the thread has its socket, so that no second one can slip in

void* serve_requests(void* /*unused*/) {
    const Descriptor socket(my_local_server_socket(UPGRADE_SOCKET_PATH));
    if (!socket) {
        perror("eoc online socket fail");
        thread_started = 0;
        return nullptr;
    }
    g_soft_thd_running_flag = 1;
    logger.common("==>> Loop-forever : software update thread running ...", 0);

    for (int ready = 0; ready >= 0; ready = wait_for(socket.get(), POLLIN, request_wait_ms)) {
        if (ready > 0) receive_software_packet(socket.get());
    }
    perror("created fail");
    return nullptr;
}

FtpLoginInfo login_of(const update_info& request) {
    FtpLoginInfo login{.port = request.port};
    set_text(login.server, text_of(request.server));
    set_text(login.user, text_of(request.user));
    set_text(login.password, text_of(request.password));
    set_text(login.file_name, text_of(request.record.file_names));
    return login;
}

void log_request(const update_info& request, const FtpLoginInfo& login) {
    logger.common("==>> update the sys soft port", login.port);
    for (const char* text : {login.server, login.user, login.file_name}) logger.common(text, 0);
    logger.common("update_info.updatetype== ", static_cast<int>(request.updatetype));
    logger.common("g_soft_upgrade_flag= ", std::atomic_ref(g_soft_upgrade_flag));
}

int run_upgrade(update_info& request, const FtpLoginInfo& login) {
    switch (request.updatetype) {
        case UPGRADE_HEAD_END:
        case UPGRADE_HEAD_END_2: return UpdateTuvo(&request, &login);
        case UPGRADE_CNU: return UpdateCnu(&request, &login);
        default: return EOC_OK;
    }
}

}  // namespace

int sys_software_update() {
    if (thread_started.exchange(1) != 0) {
        return logger.fail(EOC_OK, "**ERR** EoC TRAP sink thread already running !", "", 0);
    }
    const int error = start_thread(g_soft_trap_thd_id, serve_requests);
    if (error == 0) return EOC_OK;
    thread_started = 0;
    return logger.fail(EOC_NO_RESOURCE, "**ERR** EoC TRAP sink thread create FAIL !", "", error);
}

int _eoc_soft_thd_running() { return g_soft_thd_running_flag; }

int sys_software_info_send(const update_info* request, const char* first, const char* second) {
    if (!request || !first || !second) return EOC_BAD_ARGUMENT;
    const Descriptor socket(sys_send_loacal_sock(first, second));
    if (!socket) return UPGRADE_NO_SOCKET;
    return static_cast<int>(TEMP_FAILURE_RETRY(send(socket.get(), request, sizeof *request, MSG_NOSIGNAL)));
}

int receive_software_packet(int socket) {
    update_info request{};
    const ssize_t length = TEMP_FAILURE_RETRY(recv(socket, &request, sizeof request, 0));
    if (length < 0) return UPGRADE_NO_SOCKET;
    if (length != sizeof request) {
        logger.common("*****ERROR!!! upgrade request too short", static_cast<int>(length));
        return EOC_OK;
    }
    const FtpLoginInfo login = login_of(request);
    log_request(request, login);

    const std::atomic_ref may_upgrade(g_soft_upgrade_flag);
    if (int expected = 1; !may_upgrade.compare_exchange_strong(expected, 0)) return EOC_OK;
    const int result = run_upgrade(request, login);
    may_upgrade = 1;
    return result;
}
