// Finding the chips, and asking one what it is and which network it belongs to.
#include "common/device_rows.h"
#include "common/text.h"
#include "edci/command/exchange.h"
#include "edci/platform/decoder.h"
#include "edci/platform/hex.h"

using namespace eoc;
using namespace eoc::command;

namespace {

constexpr Query network_query{Message::network_info, MME_OP_NETWORK_INFO, MME_CHECK_VALID, "Network Info"};
constexpr Query version_query{Message::version, MME_OP_VERSION, MME_CHECK_VALID, "Version Info"};
constexpr Query manufacturer_query{.request = Message::manufacturer,
                                   .opcode = MME_OP_MANUFACTURER,
                                   .check = MME_CHECK_VALID,
                                   .send_label = "Manufactory String",
                                   .mismatch_label = "Manufacturer Info"};

constexpr uint32_t query_timeout_ms = 300;
constexpr uint32_t version_timeout_ms = 900;

// A device that never stops answering must neither keep the command lock nor use up the memory.
constexpr int max_discovery_ms = 10'000;
constexpr int max_discovery_answers = 2 * EOC_MAX_DEVICES;

/// Runs the query and hands its result to `take`, which has the session to itself.
int ask(Session* session, const char* mac, const Query& query, uint32_t timeout_ms, auto take) {
    if (!session || !mac) return EOC_BAD_ARGUMENT;
    const Sequence sequence(session, mac);
    if (!sequence) return sequence.result();
    if (const int failure = Exchange(*session, timeout_ms).run(query)) return failure;
    take(*session->result);
    return EOC_OK;
}

struct VersionHead {
    uint8_t status;
    uint8_t device_id;
    uint8_t text_length;
};

/// The text's length byte is not used: the text ends with the frame, as every text does.
bool is_good_version_answer(Reader payload) {
    const auto head = payload.get<VersionHead>();
    return payload.ok() && head.status == 0;
}

void describe_discovered(const Exchange& answer, di_elem& device) {
    hexdecode(Reader(answer.frame()).get<EthernetHeader>().source, device.mac);

    Reader payload = answer.payload();
    set_text(device.chip_name, chip_name_of(payload.get<VersionHead>().device_id));
    const Bytes text = payload.rest();
    set_text(device.firmware_version, text_of({reinterpret_cast<const char*>(text.data()), text.size()}));
    device.upgradeable = payload.skip(sizeof mme_version::text).get<uint8_t>();
    device.visit_time = now();
}

/// Lists a record for each answer, and returns how many, or -1 when memory runs out.
int collect_answers(Exchange& exchange, di_node*& head) {
    constexpr Report silence_is_no_failure{.texts = {.not_answered = nullptr}};
    const Deadline end(max_discovery_ms);
    DeviceListBuilder list(head);
    while (list.size() < max_discovery_answers && !end.passed() && exchange.receive(silence_is_no_failure) == EOC_OK) {
        if (!is_good_version_answer(exchange.payload())) continue;
        di_elem* device = list.append();
        if (!device) return -1;
        describe_discovered(exchange, *device);
    }
    return list.size();
}

}  // namespace

int dcc_bdc_mac_sw_ver(Session* session, di_node** list) {
    const CommandLock lock;
    if (!lock) return EOC_BUSY;
    if (!is_prepared(session) || !list) return EOC_BAD_ARGUMENT;
    *list = nullptr;
    clear(*session->result);
    std::ranges::copy(LMA, session->channel->peer);

    Exchange exchange(*session);
    exchange.request(Message::version);
    if (const int failure = exchange.send({"BRDCAST - MAC and SW_VER"})) return failure;
    return collect_answers(exchange, *list);
}

int dcc_get_net_info(Session* session, const char* mac, void* out, uint32_t size) {
    if (!out || size == 0) return EOC_BAD_ARGUMENT;
    return ask(session, mac, network_query, query_timeout_ms,
               [=](const mme_result& result) { std::memmove(out, &result, std::min<size_t>(size, sizeof result)); });
}

int eoc::get_net_info(Session* session, const char* mac, mme_result& out, std::span<const mme_station>& stations) {
    return ask(session, mac, network_query, query_timeout_ms, [&](const mme_result& result) {
        out = result;
        const Bytes listed = Reader(frame_of(*session)).skip(sizeof(Headers) + offsetof(mme_network, stations)).rest();
        const mme_network& network = out.data.network;
        stations = {network.stations, std::min<size_t>(network.station_count, listed.size() / sizeof(mme_station))};
    });
}

int dcc_get_ver_info(Session* session, const char* mac, char* version, char* chip_name, uint32_t* upgradeable,
                     uint32_t* device_id) {
    return ask(session, mac, version_query, version_timeout_ms, [=](const mme_result& result) {
        const mme_version& answer = result.data.version;
        give(upgradeable, answer.upgradeable);
        if (chip_name) {
            give(device_id, answer.device_id);
            const char* name = chip_name_of(answer.device_id);
            std::memcpy(chip_name, name, strlen(name) + 1);
        }
        if (version) std::memcpy(version, answer.text, std::min<size_t>(answer.text_length, sizeof answer.text));
    });
}

int dcc_get_manf_str(Session* session, const char* mac, char* text, uint32_t size) {
    return ask(session, mac, manufacturer_query, query_timeout_ms, [=](const mme_result& result) {
        if (text && size > 0) set_text({text, size}, text_of(result.data.manufacturer.text));
    });
}
