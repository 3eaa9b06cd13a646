// DOS memory: blocks in whole paragraphs out of a fixed arena, and the
// machine's reset taking back every block still handed out.
#include <gtest/gtest.h>

#include "host/script/script.h"
#include "machine/machine.h"
#include "pc98/lio.h"
#include "pc98/pc98_state.h"

namespace {

class DosMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_all_state(); }
};

TEST_F(DosMemoryTest, BlocksAreCountedInParagraphsUntilFreed)
{
    long start = machine.dos_paragraphs_free;
    void* a = dos_alloc_paragraphs(3);
    void* b = dos_alloc_paragraphs(5);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(machine.dos_paragraphs_free, start - 8);
    EXPECT_EQ(dos_alloc_paragraphs(static_cast<unsigned>(start)), nullptr);  // more than is left
    EXPECT_EQ(dos_alloc_paragraphs(0), nullptr);
    EXPECT_EQ(dos_free_paragraphs(a), 0);
    EXPECT_EQ(machine.dos_paragraphs_free, start - 5);
    EXPECT_EQ(dos_free_paragraphs(b), 0);
    EXPECT_EQ(machine.dos_paragraphs_free, start);
    EXPECT_EQ(machine.dos_blocks, nullptr);
}

TEST_F(DosMemoryTest, ResetFreesEveryBlockStillHandedOut)
{
    // The graphics start-up's two blocks and a few of the program's own, one
    // of them freed already: the reset gives back the rest, once each (the
    // sanitizer build sees a leak or a double free).
    ASSERT_EQ(lio_init(), 0);
    void* blocks[3];
    for (void*& block : blocks) block = dos_alloc_paragraphs(2);
    ASSERT_EQ(dos_free_paragraphs(blocks[1]), 0);
    EXPECT_LT(machine.dos_paragraphs_free, 0x8000);
    pc98_reset();
    machine_reset();
    EXPECT_EQ(machine.dos_paragraphs_free, 0x8000);
    EXPECT_EQ(machine.dos_blocks, nullptr);
    EXPECT_NE(dos_alloc_paragraphs(0x8000), nullptr);  // the whole arena is there again
}

}  // namespace
