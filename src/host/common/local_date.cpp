/*
 * Reads the clock once and splits it into local calendar fields.
 */
#include "host/common/local_date.h"

#include <ctime>

HostDate local_today()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: 126 and 10 give November 2026.
    return HostDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}
