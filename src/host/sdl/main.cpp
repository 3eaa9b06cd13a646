// STUB: replaced by the window host.
#include <cstdio>
#include <cstdlib>
#include "app/diary.h"
#include "machine/host.h"
#include "machine/machine.h"
int64_t host_now_us() { return 0; }
void host_wait(int64_t, bool) {}
void host_sound(int, int64_t) {}
void host_exit(int status) { std::exit(status); }
void host_hold_screen() {}
int main() { std::puts("window host not built yet"); return 1; }
