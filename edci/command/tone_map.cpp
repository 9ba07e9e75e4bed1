// How well a device receives a station: the modulation of every carrier, summed up.
#include "edci/command/exchange.h"
#include "edci/platform/hex.h"

using namespace eoc;
using namespace eoc::command;

namespace {

struct Modulation {
    uint8_t bits;
    uint8_t snr;
};

/// By a carrier's 4-bit code.
constexpr Modulation modulations[] = {{0, 0}, {1, 2}, {2, 4}, {3, 7}, {4, 10}, {6, 16}, {8, 22}, {10, 28}, {12, 36}};

/// Where a kind of chip has things, counted from the start of the frame.
struct Layout {
    size_t station_at;  ///< in the request; the rest is in the confirmation
    size_t present_at;
    size_t carrier_count_at;
    size_t attenuation_at;
    size_t codes_at;
    size_t max_code_bytes;
    uint8_t highest_code;
};

constexpr Layout int6400_layout{.station_at = 20,
                                .present_at = 22,
                                .carrier_count_at = 23,
                                .attenuation_at = 604,
                                .codes_at = 25,
                                .max_code_bytes = 578,
                                .highest_code = 7};
constexpr Layout int7400_layout{.station_at = 24,
                                .present_at = 34,
                                .carrier_count_at = 36,
                                .attenuation_at = 44,
                                .codes_at = 46,
                                .max_code_bytes = 1440,
                                .highest_code = 8};

struct Variant {
    const Layout& layout;
    uint32_t timeout_ms;
    Codes codes;
    bool logs_answer = false;
    bool clears_padding = false;
};

constexpr Variant generic{.layout = int6400_layout, .timeout_ms = 300, .logs_answer = true};
constexpr Variant int6400{.layout = int6400_layout, .timeout_ms = 900, .codes = chip_codes, .clears_padding = true};
constexpr Variant int7400{.layout = int7400_layout, .timeout_ms = 900, .codes = chip_codes};

void log_answer(const Exchange& exchange, int length) {
    logger.common("RRRRRRRRRRRRRRRR", length);
    if (length <= 0) return;
    Reader payload = exchange.payload();
    logger.common("SSSSSSSSSSSSSSSS", payload.get<uint8_t>());   // status
    logger.common("NNNNNNNNNNNNNNNN", payload.get<uint8_t>());   // the map's number
    logger.common("PPPPPPPPPPPPPPPP", payload.get<uint8_t>());   // whether it is present
    logger.common("CCCCCCCCCCCCCCCC", payload.get<uint16_t>());  // carriers
}

/// Writes the summary's three figures only if the frame holds a whole, valid map.
int sum_up(Bytes frame, const Layout& layout, const Report& report, rx_tone_map_summary& summary) {
    const auto at = [frame](size_t offset) { return Reader(frame).skip(offset); };
    const auto carriers = at(layout.carrier_count_at).get<uint16_t>();
    if (at(layout.present_at).get<uint8_t>() == 0 || carriers == 0) {
        return report.fail(report.codes.refused, report.texts.refused, 0);
    }

    // Whole bytes only: the last of an odd number of carriers counts as silent.
    const size_t code_bytes = std::min<size_t>(carriers / 2, layout.max_code_bytes);
    if (frame.size() < layout.codes_at + code_bytes || frame.size() <= layout.attenuation_at) {
        return report.fail(report.codes.mismatch, cut_short_message, frame.size());
    }

    int bits = 0;
    int snr = 0;
    for (const uint8_t pair : at(layout.codes_at).take(code_bytes)) {
        for (const int code : {pair & 0xF, pair >> 4}) {
            if (code > layout.highest_code) {
                return report.fail(report.codes.mismatch, "**ERR** tone map modulation **INVALID** !", code);
            }
            bits += modulations[code].bits;
            snr += modulations[code].snr;
        }
    }
    summary.attenuation = frame[layout.attenuation_at];
    summary.bits_per_carrier = static_cast<double>(bits) / carriers;
    summary.snr = static_cast<double>(snr) / carriers;
    return EOC_OK;
}

int get_tone_map(const Variant& variant, Session* session, const char* mac, const char* station_mac,
                 rx_tone_map_summary* summary) {
    const std::optional<Mac> station = parse_mac(station_mac);
    if (!session || !mac || !station || !summary) return EOC_BAD_ARGUMENT;
    const Sequence sequence(session, mac);
    if (!sequence) return sequence.result();
    clear(*session->result);

    const Report report{.detail = mac, .codes = variant.codes};
    Exchange exchange(*session, variant.timeout_ms);
    exchange.request(Message::tone_map).skip(variant.layout.station_at - sizeof(Headers)).put(*station);
    if (const int failure = exchange.send(report)) return failure;

    const int not_answered = exchange.receive(report);
    if (variant.logs_answer) log_answer(exchange, session->frame_length);
    if (not_answered) return not_answered;
    if (const int failure = exchange.check_status(report)) return failure;
    if (const int failure = sum_up(exchange.frame(), variant.layout, report, *summary)) return failure;
    if (variant.clears_padding) clear(summary->padding);
    return EOC_OK;
}

}  // namespace

int dcc_get_rx_tone_map(Session* session, const char* mac, const char* station_mac, rx_tone_map_summary* summary) {
    return get_tone_map(generic, session, mac, station_mac, summary);
}

int dcc_get_rx_tone_map_6400(Session* session, const char* mac, const char* station_mac, rx_tone_map_summary* summary) {
    return get_tone_map(int6400, session, mac, station_mac, summary);
}

int dcc_get_rx_tone_map_7400(Session* session, const char* mac, const char* station_mac, rx_tone_map_summary* summary) {
    return get_tone_map(int7400, session, mac, station_mac, summary);
}
