// Today by the C library's local time: host_today() of the hosts that run
// where the C library knows the user's time zone.
#pragma once

#include "machine/host.h"

HostDate local_today();
