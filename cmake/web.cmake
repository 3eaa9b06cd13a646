# The diary in a browser page (scripts/web): the same core, month store and
# line editor built for wasm32-wasi, with the web host (src/host/web) in
# place of a window. The glyphs and the Shift JIS table come from the native
# build (DIARY98_WEB_TABLES), made by the program's own font and conversion
# code; this build only compiles them in or ships them.
set(DIARY98_WEB_TABLES "" CACHE PATH "The native build's web tables (glyphs.bin, sjis_table.cpp)")
if(NOT DIARY98_WEB_TABLES)
  message(FATAL_ERROR "DIARY98_WEB_TABLES must name the folder scripts/web made the tables in")
endif()

# What wasi lacks that the program includes (gettext's header): a folder of
# its own, searched after the sysroot's.
set(web_compat ${CMAKE_SOURCE_DIR}/src/host/web/compat)

file(GLOB DIARY98_WEB_CORE CONFIGURE_DEPENDS
  src/machine/*.cpp src/pc98/*.cpp src/screen/*.cpp src/edit/*.cpp src/app/*.cpp
  src/month/*.cpp src/i18n/*.cpp)
# The faces come as the table the native font code rendered (src/host/web/glyph_table.cpp).
list(FILTER DIARY98_WEB_CORE EXCLUDE REGEX "/machine/font\\.cpp$")
file(GLOB DIARY98_WEB_HOST CONFIGURE_DEPENDS src/host/web/*.cpp)
list(FILTER DIARY98_WEB_HOST EXCLUDE REGEX "/make_.*\\.cpp$")

add_executable(diary98-web ${DIARY98_WEB_CORE} ${DIARY98_WEB_HOST}
  src/host/sdl/sjis_text.cpp src/host/sdl/composition.cpp src/host/sdl/frame_view.cpp
  src/host/common/pc98_keys.cpp src/host/common/tap_keys.cpp ${DIARY98_WEB_TABLES}/sjis_table.cpp)
target_include_directories(diary98-web PRIVATE src)
target_include_directories(diary98-web SYSTEM AFTER PRIVATE ${web_compat})
# getpid's stand-in only mixes the temporary files' names.
# The signal names the month store holds off (none come in a page).
target_compile_definitions(diary98-web PRIVATE _WASI_EMULATED_GETPID _WASI_EMULATED_SIGNAL)
target_link_libraries(diary98-web PRIVATE wasi-emulated-getpid wasi-emulated-signal)
# The user and the handles wasi has no word for (src/host/web/compat/wasi_compat.h).
target_compile_options(diary98-web PRIVATE -include ${web_compat}/wasi_compat.h)
target_compile_options(diary98-web PRIVATE -Os)
# A megabyte of stack: the diary's frames (the month's records, the editor's
# buffers) overrun wasm-ld's 64 KiB into the globals below without a word.
target_link_options(diary98-web PRIVATE -mexec-model=reactor -Wl,-z,stack-size=1048576
  -Wl,--strip-debug)
set_target_properties(diary98-web PROPERTIES OUTPUT_NAME diary98-plain SUFFIX .wasm)

# The waits that suspend the program: the page's sleep and lock, and the
# file calls that the page answers once the browser's storage has them.
set(web_suspending_imports
  diary98.wait diary98.lock_file
  wasi_snapshot_preview1.fd_sync wasi_snapshot_preview1.path_rename
  wasi_snapshot_preview1.path_unlink_file)
string(REPLACE ";" "," web_suspending "${web_suspending_imports}")
find_program(DIARY98_WASM_OPT wasm-opt REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/diary98.wasm
  COMMAND ${DIARY98_WASM_OPT} $<TARGET_FILE:diary98-web> --asyncify
          --pass-arg=asyncify-imports@${web_suspending} -Oz --strip-debug
          -o ${CMAKE_BINARY_DIR}/diary98.wasm
  DEPENDS diary98-web
  COMMENT "Asyncify: the program's waits suspended and resumed by the page")
add_custom_target(diary98-wasm ALL DEPENDS ${CMAKE_BINARY_DIR}/diary98.wasm)
