// What the libraries under SDL read from the environment at start-up, set
// before SDL starts so that a start does no work it cannot use. Each setting
// gives way to one the user made.
#pragma once

void prepare_library_environment();
