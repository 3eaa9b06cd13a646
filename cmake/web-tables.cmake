# The native side of the browser build (scripts/web): the tables the page
# gets from the program's own font and Shift JIS code, and the reference the
# browser tests compare the page with (the script host's frames and files).
if(TARGET diary98_script)
add_executable(make_glyph_table EXCLUDE_FROM_ALL src/host/web/make_glyph_table.cpp)
target_link_libraries(make_glyph_table PRIVATE diary98_script)
add_executable(make_sjis_table EXCLUDE_FROM_ALL src/host/web/make_sjis_table.cpp)
target_include_directories(make_sjis_table PRIVATE src)
add_custom_target(web_tables DEPENDS make_glyph_table make_sjis_table)
if(DIARY98_TESTS)
  add_executable(web_reference EXCLUDE_FROM_ALL tests/web/reference/web_reference.cpp)
  target_include_directories(web_reference PRIVATE tests)
  target_link_libraries(web_reference PRIVATE diary98_script)
  add_dependencies(web_tables web_reference)
endif()
endif()
