/*
 * Locks with flock, so the lock lasts until the file's last descriptor closes.
 */
#include "month/file_lock.h"

#include <sys/file.h>

int lock_file_exclusive(int file) { return flock(file, LOCK_EX | LOCK_NB); }
