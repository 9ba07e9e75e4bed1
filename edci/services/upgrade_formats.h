// The files that an upgrade brings: the head-end's image, and a CNU archive with its list.
#pragma once

#include <eoc/upgrade.h>

#include "common/bytes.h"
#include "common/text.h"

namespace eoc::upgrade {

inline constexpr size_t image_header_size = 256;

/// What is checked in the header of a head-end image. The first two describe the payload, which is all that follows.
struct fileHeader {
    uint32_t CRC;
    uint32_t FileLength;
    std::array<char, 4> deviceType;
};

inline fileHeader decode_image_header(Bytes header) {
    constexpr size_t before_crc = 90, before_device_type = 2;
    Reader reader(header);
    return {.CRC = reader.skip(before_crc).get_big_endian<uint32_t>(),
            .FileLength = reader.get_big_endian<uint32_t>(),
            .deviceType = reader.skip(before_device_type).get<std::array<char, 4>>()};
}

using ListValue = char[UPGRADE_LIST_VALUE_SIZE];

/// The list's keys mean nothing: a value is known by its place.
enum ListPlace { firmware_name = 10, pib_name = 12, name_of_pib_with_firmware = 14 };

/// Takes what follows the first "=" of each line, with the line end. A line longer than a value counts as several.
inline void decode_upgrade_list(std::string_view list, std::span<ListValue> values) {
    for (ListValue& value : values) clear(value);
    while (!list.empty() && !values.empty()) {
        std::string_view piece = take(list, sizeof(ListValue) - 1);
        if (const size_t end = piece.find('\n'); end != piece.npos) piece = take(piece, end + 1);
        list = drop(list, piece.size());

        piece = text_of(piece);
        if (const size_t equals = piece.find('='); equals != piece.npos) {
            set_text(values.front(), drop(piece, equals + 1));
            values = values.subspan(1);
        }
    }
}

/// For the name of a member of the archive, or one in its list.
constexpr bool stays_in_folder(std::string_view name) { return !name.starts_with('/') && !climbs_out(name); }

/// For a line of tar's long listing. Some tars give a hard link the letter of a file, and only the arrow tells.
constexpr bool lists_file_or_folder(std::string_view line) {
    return (line.starts_with('-') || line.starts_with('d')) && line.find(" -> ") == line.npos;
}

}  // namespace eoc::upgrade
