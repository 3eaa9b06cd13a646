// The machine's state and its reset; its clock and waits (waits.cpp), the
// beeper (speaker.cpp) and the DOS services the diary uses (dos.cpp) work on it.
#include "machine/machine.h"

#include <cstring>

#include "machine/machine_parts.h"

Machine machine;

void machine_reset()
{
    TextScreen& t = machine.text;
    t.console_attribute = 0xE1;
    for (int i = 0; i < TEXT_CELLS; i++) {
        t.chars[i] = 0x20;
        t.attrs[i] = t.console_attribute;
    }
    t.cursor = TextCursor{};
    std::memset(machine.graphics, 0, sizeof machine.graphics);
    machine.graphics_written = PlaneLines{};
    machine.keyboard = Keyboard{};
    machine.speaker.log.clear();
    machine.foreground_colour = 15;
    machine.background_colour = 0;
    machine.graphics_ready = false;
    machine.view = ViewPort{0, 0, GRAPHICS_WIDTH - 1, GRAPHICS_HEIGHT - 1};
    for (LentBuffer& l : machine.lent) l = LentBuffer{};
    machine.have_fixed_date = false;
    machine.fixed_date = DosDate{};
    free_every_dos_block();
    machine.dos_paragraphs_free = 0x8000;
    machine.stdout_log.clear();
    machine.composed.frame = nullptr;
    machine.blink = BlinkOrigin{};
    machine.editor_clock = EditorClock{};
}
