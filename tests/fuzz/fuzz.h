// What the fuzzers share. Each *_fuzzer.cpp defines start() and run(), and reaches the libraries through their exports.
//
// In a fuzzer time stands still, no wait lasts, no shell is started, and every socket leads to the program itself.
#pragma once

#include <functional>
#include <vector>

#include "sim/plant/wire.h"

namespace fuzz {

using sim::Bytes;
using sim::wire::Builder;
using Input = sim::wire::Cursor;
using Seeds = std::vector<Bytes>;

/// Runs once. Returns inputs that reach deep, for the fuzzer to start from.
Seeds start();
void run(Input input);

/// Makes a finding of a broken promise.
void require(bool holds, const char* promise);

Bytes rest_of(Input& input);
Bytes read_file(const std::string& path);
void write_file(const std::string& path, std::string_view content);

// Large or strict formats are not taken from the input whole: it says how a good one is damaged.

enum Damage : uint8_t { overwrite, overwrite_from_end, fill, resize, kinds_of_damage };

/// Does the one damage that the input begins with. An input that has ended does none.
void damage(Bytes& content, Input& input);

/// Does all the damage that the input has left.
Bytes damaged(Bytes content, Input& input);

/// The input for one damage. `length` counts for a fill, and up to 16 for an overwrite.
Bytes encoded(Damage kind, uint16_t offset, uint8_t byte = 0xFF, uint16_t length = 1);

/// The far end of every socket: it is called with what the libraries send, and with nothing when they connect.
extern std::function<void(int socket, std::string_view sent)> peer;

/// Lets a socket of the libraries receive these bytes.
void deliver(int socket, std::string_view bytes);
void hang_up(int socket);

/// Is shown the commands that a shell would have run.
extern std::function<void(std::string_view command)> shell;

}  // namespace fuzz
