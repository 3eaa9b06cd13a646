/*
 * Checks that a reset puts a space in the first cell.
 */
#include <gtest/gtest.h>
#include "host/script/script.h"
TEST(Smoke, Builds) { reset_all_state(); EXPECT_EQ(machine.text.chars[0], 0x20); }
