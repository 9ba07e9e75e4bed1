#include <eoc/device_control.h>

const char* edci_lib_version() { return "1.0.201012"; }
