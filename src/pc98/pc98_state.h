// What the PC-98 layer keeps between calls, in one place so that one reset
// puts all of it back: the console's half-written character and the graphics
// ROM's memory.
#pragma once

#include <cstdint>

struct Pc98State {
    uint8_t pending_lead = 0;  // the console's lead byte waiting for its second byte
    // lio_init's blocks from DOS: the services' work area and the vector save.
    uint8_t* lio_work_area = nullptr;
    uint8_t* lio_vector_save = nullptr;
    bool lio_services_installed = false;
    bool operator==(const Pc98State&) const = default;
};
extern Pc98State pc98;

// Back to the state at program start. The graphics ROM's blocks are not
// freed here: they go with the machine's reset, which frees all DOS memory.
void pc98_reset();
