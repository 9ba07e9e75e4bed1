#pragma once

namespace demo {

/// How many times as fast the agent's clock runs. Loops are looked for only in every tenth probe round.
constexpr int clock_speed = 20;

}  // namespace demo
