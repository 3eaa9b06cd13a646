// What wasi has no word for, as the page's files are: every file the
// page's own (wasi-libc reports owner 0), and a folder handle is a handle
// opened to read.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#ifdef __cplusplus
inline uid_t geteuid() { return 0; }
#endif

#ifndef O_PATH
#define O_PATH O_RDONLY
#endif
