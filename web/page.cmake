# The program as a static web page: build/<preset>/page/ holds index.html (with the page's script
# inside), quintoravela.js (the program, its WebAssembly inside, so that the page also works
# opened from disk), the offline worker sw.js, the manifest and the icon; nothing else is needed
# to serve it.
set(page_dir ${CMAKE_BINARY_DIR}/page)
add_executable(quintoravela ${PROJECT_SOURCE_DIR}/src/process/main_web.cpp)
set_target_properties(quintoravela PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${page_dir})
target_link_options(quintoravela PRIVATE
  # The waits for a key suspend the program until the page has one.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  # One factory that the page's script calls, again for each new start.
  -sMODULARIZE -sEXPORT_NAME=createQuintoravela -sENVIRONMENT=web
  -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH
  # One file: a page opened from disk cannot fetch a separate .wasm in every browser.
  -sSINGLE_FILE)
file(READ ${PROJECT_SOURCE_DIR}/web/page.js PAGE_SCRIPT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/page.js)
configure_file(${PROJECT_SOURCE_DIR}/web/index.html ${page_dir}/index.html @ONLY)
foreach(file sw.js manifest.webmanifest icon.svg)
  configure_file(${PROJECT_SOURCE_DIR}/web/${file} ${page_dir}/${file} COPYONLY)
endforeach()
# emscripten's JavaScript optimiser needs Debian's acorn, which node does not find by itself.
set_property(TARGET quintoravela PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")
