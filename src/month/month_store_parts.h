// What the month store's two files (month_store.cpp, the month file;
// month_recovery.cpp, its recovery file) share beside month_store.h.
#pragma once

#include <cstring>
#include <string>

#include "month/month_store.h"

namespace month_store_parts {

inline std::string joined(const std::string& folder, const std::string& name)
{
    if (folder == ".") return name;
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

inline StoreStatus fail(StoreStatus status, const std::string& path, const char* reason,
                        StoreError* error)
{
    if (error) *error = StoreError{status, path, reason};
    return status;
}

inline StoreStatus fail_with(StoreStatus status, const std::string& path, int error_number,
                             StoreError* error)
{
    return fail(status, path, std::strerror(error_number), error);
}

}  // namespace month_store_parts
