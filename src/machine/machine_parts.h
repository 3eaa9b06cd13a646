// What the machine's parts (machine.cpp, waits.cpp, speaker.cpp, dos.cpp)
// call of one another, beside machine.h.
#pragma once

// A tone left to the next pass wait is waited out before anything else.
void wait_out_tone_ending_pass();
// The reset frees all DOS memory.
void free_every_dos_block();
