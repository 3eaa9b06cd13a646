/*
 * Defines the layer's one state object and resets it by whole assignment.
 */
#include "pc98/pc98_state.h"

Pc98State pc98;

void pc98_reset() { pc98 = Pc98State{}; }
