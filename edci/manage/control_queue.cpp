#include "edci/manage/control_queue.h"

#include "common/clock.h"
#include "common/text.h"
#include "edci/manage/loggers.h"

using namespace eoc;
using device_control::logger;

namespace {

// "======== 设备控制操作表 ========": the device control operations table
constexpr char dump_title[] = "======== \xC9\xE8\xB1\xB8\xBF\xD8\xD6\xC6\xB2\xD9\xD7\xF7\xB1\xED ========";

Mutex dcl_mutex;
dcl_node* oldest_request;

Mutex update_info_mutex;
cnu_update_info update_info_rows[CNU_UPDATE_ROWS];

/// The link that leads to the first request that `matches`, or else the null link at the end.
dcl_node*& link_to(auto matches) {
    dcl_node** link = &oldest_request;
    while (*link && !matches(**link)) link = &(*link)->next;
    return *link;
}

dcl_node*& link_to_id(uint32_t id) {
    return link_to([=](const dcl_node& request) { return request.id == id; });
}

Heap<dcl_node> take_out(dcl_node*& link) { return Heap<dcl_node>(link ? std::exchange(link, link->next) : nullptr); }

bool moves_online_config_mark(uint32_t op) {
    return op == DCL_OP_SET_ONLINE_CONFIG || op == DCL_OP_CLEAR_ONLINE_CONFIG;
}

/// The queued request that a new one is merged with, or null.
const dcl_node* duplicate_of(uint32_t op, uint32_t key) {
    if (!moves_online_config_mark(op)) return nullptr;
    return link_to([=](const dcl_node& queued) { return moves_online_config_mark(queued.op) && queued.key == key; });
}

/// Returns the id that it gives the request. Ids ascend along the queue, so the last one is the largest.
uint32_t append(dcl_node* request) {
    dcl_node* last = link_to([](const dcl_node& queued) { return !queued.next; });
    request->id = last ? last->id + 1 : 1;
    (last ? last->next : oldest_request) = request;
    return request->id;
}

}  // namespace

namespace eoc {

HeldQueue::HeldQueue(const char* operation) : lock_(dcl_mutex) {
    if (!lock_) logger.error(lock_busy_message, operation, lock_.error());
}

int HeldQueue::add(const char* mac, uint8_t type, uint32_t op, uint32_t key, std::span<const uint8_t> payload) {
    if (!lock_) return EOC_BUSY;
    if (const dcl_node* queued = duplicate_of(op, key)) return queued->id;

    auto request = allocate<dcl_node>();
    if (!request) return EOC_NO_RESOURCE;
    *request = {.type = type,
                .key = key,
                .op = op,
                .result = DCL_PENDING,
                .payload_length = static_cast<uint32_t>(payload.size()),
                .creation_time = now()};
    set_text(request->mac, mac_text(mac));
    std::ranges::copy(payload, request->payload);
    return append(request.release());
}

Heap<dcl_node> HeldQueue::take_oldest() { return lock_ ? take_out(oldest_request) : nullptr; }

HeldUpdateInfo::HeldUpdateInfo(uint32_t index)
    : lock_(update_info_mutex), row_(index < CNU_UPDATE_ROWS ? &update_info_rows[index] : nullptr) {}

}  // namespace eoc

int add_dcl_node(const char* mac, uint8_t type, int32_t op, const void* payload, int32_t length, uint32_t key) {
    const uint32_t payload_length = payload && length > 0 ? length : 0;
    if (!mac || payload_length > DCL_MAX_PAYLOAD) return EOC_BAD_ARGUMENT;
    return HeldQueue("add_dcl_node").add(mac, type, op, key, {static_cast<const uint8_t*>(payload), payload_length});
}

int get_dcl_node(uint32_t id, int32_t* result) {
    const HeldQueue queue("get_dcl_node");
    if (!queue) return EOC_BUSY;
    const dcl_node* request = link_to_id(id);
    if (!request) return EOC_NOT_FOUND;
    give(result, request->result);
    return EOC_OK;
}

int _rmv_dcl_node(uint32_t id) {
    const HeldQueue queue("_rmv_dcl_node");
    if (!queue) return EOC_BUSY;
    take_out(link_to_id(id));
    return EOC_OK;
}

void _dump_dcl() {
    puts(dump_title);
    const HeldQueue queue("_dump_dcl");
    if (!queue) return;
    for (const dcl_node* request = oldest_request; request; request = request->next) {
        printf("%2d : %s, %d, %d.\n", request->id, request->mac, request->op, request->result);
    }
    puts("---------------------------------");
}

void _free_dcl() {
    const Lock lock(dcl_mutex);
    while (oldest_request) take_out(oldest_request);
}

int dev_get_cnu_update_info(cnu_update_info* rows) {
    if (!rows) return EOC_BAD_ARGUMENT;
    const Lock lock(update_info_mutex);
    std::ranges::copy(update_info_rows, rows);
    return EOC_OK;
}

int dev_set_cnu_update_info(uint32_t index, const cnu_update_info* row) {
    if (!row) return EOC_BAD_ARGUMENT;
    return change_update_info(index, [=](cnu_update_info& stored) { stored = *row; });
}
