// STUB: replaced by line_editor.cpp, history.cpp, editor_services.cpp.
#include "edit/editor_services.h"
#include "edit/line_editor.h"
// The four values match the defaults in line_editor.h; every_pass_run is left out and keeps its
// default, false.
LineEditorState line_editor = {0, true, 12, 1};
int16_t edit_line(uint8_t*, int16_t, int16_t, InputHistory*) { return 0; }
void line_editor_reset() {}
void history_add(InputHistory*, const char*) {}
void history_clear(InputHistory*) {}
void* os_alloc(uint16_t) { return nullptr; }
int16_t os_release(void*) { return -1; }
InputState poll_input(int) { return {0, 0}; }
void flush_dos_input() {}
uint8_t read_char() { return 0; }
// To read_burst zero means nothing more is waiting, so a burst ends after its first byte.
uint8_t read_waiting_char() { return 0; }
void set_cursor_form(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) {}
void error_tone(uint16_t) {}
int16_t blank_cells(uint16_t, uint16_t, uint16_t) { return 0; }
int16_t sjis_byte_type(const uint8_t*, uint16_t) { return 0; }
