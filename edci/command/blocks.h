// Firmware and PIB travel in blocks, and a chip keeps what it was sent only when it is told to.
#pragma once

#include "edci/command/exchange.h"

namespace eoc::command {

inline constexpr size_t block_size = 1024;

enum class Module : uint8_t { firmware = 1, pib = 2, firmware_and_pib = 3 };

/// What a request to read or write a block starts with.
struct BlockRequest {
    Module module;
    uint8_t zero = 0;
    uint16_t length;
    uint32_t offset;
};

/// How a transfer reports its failures.
struct BlockReport {
    Report report;
    const char* wrong_length = nullptr;
    const char* wrong_offset = nullptr;
    bool expected_value_as_line = false;  ///< in the log lines for those two

    /// Returns 0 when the chip confirms the very block that was asked for.
    int check(const BlockRequest& asked, uint16_t length, uint32_t offset) const;
};

/// Sends `data`, in as many blocks as it takes, to that place in the module. Stops at the first that fails.
int write_blocks(Exchange& exchange, Module module, uint32_t offset, Bytes data, const BlockReport& report);

/// Has the chip store the module in its non-volatile memory.
int commit_blocks(Exchange& exchange, Module module, const Report& report);

}  // namespace eoc::command
