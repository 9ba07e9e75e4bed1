// The agent of the test programs: it defines the functions of <eoc/agent.h> and records every call of them, as a text
// such as "qz_est_add_clt_line_alarm(00:B0:52:00:01:00, 1, 1)". Any thread may use it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace test::agent {

using Calls = std::vector<std::string>;

/// Where sys_send_loacal_sock connects to, whatever its arguments are.
inline constexpr char upgrade_socket[] = "/tmp/SOFTWARE_REMOTE_SEVER_socket";

/// The calls so far whose text contains `part`, oldest first.
Calls calls(std::string_view part = "");
int count(std::string_view part);

/// As calls(), and then forgets all calls so far.
Calls take_calls(std::string_view part = "");

/// Makes a function return `result` from now on. With 0, as at the start, the two socket functions do their work.
void set_result(const std::string& function, int result);

/// Runs `hook` inside every later call, on the caller's thread. It may call the libraries.
void on_call(std::function<void(const std::string& call)> hook);

}  // namespace test::agent
