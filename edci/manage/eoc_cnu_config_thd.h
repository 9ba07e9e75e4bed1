// The signal with which the configuration-flag thread reports a set flag.
#pragma once

namespace eoc {

/// Handles SIGUSR2 from now on. Until this has succeeded the signal would end the process, so it is not raised.
void install_flag_signal_handler();

}  // namespace eoc
