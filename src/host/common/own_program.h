// Where this program's own file lies, for the files installed beside it.
#pragma once

#include <string>

// The folder of the running program's file ("" when it cannot be told).
std::string own_folder();
