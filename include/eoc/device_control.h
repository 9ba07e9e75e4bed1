/* Starting the device-control library and its threads. */
#pragma once

#include <eoc/base.h>

EOC_BEGIN_EXPORTS

/* The library's version text. */
const char* edci_lib_version(void);

EOC_END_EXPORTS
