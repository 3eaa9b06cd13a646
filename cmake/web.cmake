# The diary in a browser page (scripts/web): the layers above, built for
# wasm32-wasi, with the web host (src/host/web) in place of a window.
file(GLOB DIARY98_WEB_HOST CONFIGURE_DEPENDS src/host/web/*.cpp)
list(FILTER DIARY98_WEB_HOST EXCLUDE REGEX "/(make_.*|converter_table|glyph_table|file_lock_page)\\.cpp$")
# The window host's pure pieces: the pre-edit text drawn over the frame and
# the frame's place in a canvas.
add_executable(diary98-web ${DIARY98_WEB_HOST}
  src/host/sdl/preedit.cpp src/host/sdl/frame_view.cpp)
target_link_libraries(diary98-web PRIVATE diary98_diary diary98_front)
# A megabyte of stack: the diary's frames (the month's records, the editor's
# buffers) overrun wasm-ld's 64 KiB into the globals below without a word.
# A reactor: wasm-ld would wrap each export of a command in the static
# constructors and destructors, and the page calls exports while it waits.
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
