# The program as a static web page: build/<preset>/page/ holds index.html (with the page's script
# inside), the program as quintoravela.<hash>.js and .wasm (named by their content, so that a page
# only ever loads its own build's program), the same WebAssembly as a script for a page opened from
# disk, the offline worker sw.js, the manifest and the icon; nothing else is needed to serve it.
# web/pack_page.py makes the folder from the linked program and web/'s sources.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(page_dir ${CMAKE_BINARY_DIR}/page)
set(program_dir ${CMAKE_BINARY_DIR}/program)
add_executable(quintoravela ${PROJECT_SOURCE_DIR}/src/process/main_web.cpp)
set_target_properties(quintoravela PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${program_dir})
# The smallest code: the download is what a first visit waits for.
target_compile_options(quintoravela_core PRIVATE -Oz -flto)
target_compile_options(quintoravela PRIVATE -Oz -flto)
target_link_options(quintoravela PRIVATE
  -Oz -flto
  # The waits for a key suspend the program until the page has one. Only the functions between
  # main and the wait are rewritten for it, which keeps the download small: the program waits in
  # wait_for_more_input (src/input/keys.cpp) through the device's wait_for_input, reached from main
  # through read_number and main itself. A new way to a wait must be named here (every browser
  # test fails without it).
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  "-sASYNCIFY_ONLY=['main','__original_main','*read_number*','*wait_for_more_input*','*WebConsole::wait_for_input*']"
  # One factory that the page's script calls, again for each new start, with the compiled
  # WebAssembly that the page fetched itself.
  -sMODULARIZE -sEXPORT_NAME=createQuintoravela -sENVIRONMENT=web
  -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH
  # Smaller: the small allocator, and none of the C library's parts the program never uses.
  -sMALLOC=emmalloc -sSUPPORT_ERRNO=0 -sDYNAMIC_EXECUTION=0 -sTEXTDECODER=2 -sSUPPORT_LONGJMP=0)
# emscripten's JavaScript optimiser needs Debian's acorn, which node does not find by itself.
set_property(TARGET quintoravela PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")

set(page_sources index.html page.js sw.js manifest.webmanifest icon.svg)
list(TRANSFORM page_sources PREPEND ${PROJECT_SOURCE_DIR}/web/)
add_custom_command(
  OUTPUT ${page_dir}/index.html ${page_dir}/sw.js
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/web/pack_page.py --program $<TARGET_FILE:quintoravela>
          --wasm ${program_dir}/quintoravela.wasm --source ${PROJECT_SOURCE_DIR}/web --out ${page_dir}
  DEPENDS quintoravela ${PROJECT_SOURCE_DIR}/web/pack_page.py ${page_sources}
  COMMENT "The page's folder")
add_custom_target(page ALL DEPENDS ${page_dir}/index.html ${page_dir}/sw.js)
