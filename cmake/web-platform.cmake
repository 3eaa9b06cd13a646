# What the layers need to build for wasm32-wasi (scripts/web), set before
# them: wasi's stand-ins and the web host's parts that take the place of a
# platform's (the glyph table for FreeType, glibc's CP932 tables for iconv).
set(DIARY98_WEB_TABLES "" CACHE PATH "The native build's web tables (glyphs.bin, sjis_table.cpp)")
if(NOT DIARY98_WEB_TABLES)
  message(FATAL_ERROR "DIARY98_WEB_TABLES must name the folder scripts/web made the tables in")
endif()
set(web_compat ${CMAKE_SOURCE_DIR}/src/host/web/compat)
# What wasi lacks that the program includes (gettext's header) comes after
# the sysroot's; what it has no word for (src/host/web/compat/wasi_compat.h)
# goes before every file. getpid's stand-in only mixes temporary names; the
# signals are the names the month store holds off, none of which come.
include_directories(SYSTEM AFTER ${web_compat})
add_compile_options(-include ${web_compat}/wasi_compat.h -Os)
add_compile_definitions(_WASI_EMULATED_GETPID _WASI_EMULATED_SIGNAL)
link_libraries(wasi-emulated-getpid wasi-emulated-signal)

set(DIARY98_WEB_CONVERTER_SOURCES ${CMAKE_SOURCE_DIR}/src/host/web/converter_table.cpp
    ${DIARY98_WEB_TABLES}/sjis_table.cpp)
set(DIARY98_WEB_FONT_SOURCES ${CMAKE_SOURCE_DIR}/src/host/web/glyph_table.cpp)
set(DIARY98_WEB_LOCK_SOURCES ${CMAKE_SOURCE_DIR}/src/host/web/file_lock_page.cpp)
# The front door's parts a page uses: the key table and pasted text.
set(DIARY98_WEB_FRONT_PARTS "/(pc98_keys|pasted_text|tap_keys)\\.cpp$")
