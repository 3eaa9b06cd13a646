#include <errno.h>

#include "host/web/imports.h"
#include "month/file_lock.h"

// The page's lock, one holder across the browser's tabs.
int lock_file_exclusive(int file)
{
    int result = page_lock_file(file);
    if (result != 0) errno = EWOULDBLOCK;
    return result;
}
