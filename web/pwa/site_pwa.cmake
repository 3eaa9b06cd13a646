# Makes a built site installable and usable offline, as the site's last step:
#
#   cmake -DSITE=<the site's folder> -DRSVG_CONVERT=<rsvg-convert> -P web/pwa/site_pwa.cmake
#
# It draws the program's icon at the sizes the manifest and the home screens
# ask for, puts the manifest and the touch keys beside the page, and writes the
# service worker with every file the site then has and a version made of their
# contents: a site that changed in any file is a new version, one that did not
# is the same.
cmake_minimum_required(VERSION 3.22)

foreach(input SITE RSVG_CONVERT)
  if(NOT ${input})
    message(FATAL_ERROR "site_pwa.cmake needs -D${input}=...")
  endif()
endforeach()
get_filename_component(pwa_dir ${CMAKE_CURRENT_LIST_FILE} DIRECTORY)
get_filename_component(icon_source ${pwa_dir}/../../data/diary98.svg ABSOLUTE)

# 192 and 512 for the manifest (what browsers ask to install it), 180 for
# the home screens that read only <link rel="apple-touch-icon">.
set(icon_sizes 180 192 512)
file(MAKE_DIRECTORY ${SITE}/icons)
foreach(size ${icon_sizes})
  execute_process(
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size}
            --output=${SITE}/icons/diary98-${size}.png ${icon_source}
    RESULT_VARIABLE drawn)
  if(NOT drawn EQUAL 0)
    message(FATAL_ERROR "rsvg-convert could not draw the ${size} px icon")
  endif()
endforeach()

file(COPY ${pwa_dir}/manifest.webmanifest ${pwa_dir}/touch_keys.json DESTINATION ${SITE})

set(worker service-worker.js)
file(REMOVE ${SITE}/${worker})
file(GLOB_RECURSE site_files RELATIVE ${SITE} LIST_DIRECTORIES false ${SITE}/*)
list(SORT site_files)
set(listed)
set(fingerprint)
foreach(file ${site_files})
  file(SHA256 ${SITE}/${file} file_hash)
  string(APPEND fingerprint "${file}\n${file_hash}\n")
  list(APPEND listed "\"${file}\"")
endforeach()
# The folder's own address is the page too.
if("index.html" IN_LIST site_files)
  list(PREPEND listed "\"./\"")
endif()
string(SHA256 version "${fingerprint}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
list(JOIN listed ", " SITE_FILES)
configure_file(${pwa_dir}/${worker}.in ${SITE}/${worker} @ONLY)
message(STATUS "Site version ${SITE_VERSION}: ${worker} keeps ${SITE}")
