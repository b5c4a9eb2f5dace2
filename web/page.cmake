# The program as a static web page: build/<preset>/page/ holds index.html, quintoravela.js and
# quintoravela.wasm, and nothing else is needed to serve it.
set(page_dir ${CMAKE_BINARY_DIR}/page)
add_executable(quintoravela ${PROJECT_SOURCE_DIR}/src/process/main_web.cpp)
set_target_properties(quintoravela PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${page_dir})
target_link_options(quintoravela PRIVATE
  # The waits for a key suspend the program until the page has one.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  # One factory that the page's script calls, again for each new start.
  -sMODULARIZE -sEXPORT_NAME=createQuintoravela -sENVIRONMENT=web
  -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH
  "SHELL:--extern-post-js ${PROJECT_SOURCE_DIR}/web/page.js")
set_property(TARGET quintoravela APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/page.js)
configure_file(${PROJECT_SOURCE_DIR}/web/index.html ${page_dir}/index.html COPYONLY)
# emscripten's JavaScript optimiser needs Debian's acorn, which node does not find by itself.
set_property(TARGET quintoravela PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")
