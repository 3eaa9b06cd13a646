// The one lock a month file takes: exclusive, for as long as the file is
// open, refused at once when another holder has it. The platform provides
// it: flock where there is one (file_lock_flock.cpp), the page's lock
// across a browser's tabs in the web build (src/host/web/file_lock_page.cpp).
#pragma once

// 0, or -1 with errno (EWOULDBLOCK: another holds it).
int lock_file_exclusive(int file);
