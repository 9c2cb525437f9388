# The browser build: the program as a page (skyvex.html, .js, .wasm and
# .data, the five models packed in the last), on the browser backend.
add_library(skyvex_web STATIC web.cpp web_page.cpp web_png.cpp)
target_link_libraries(skyvex_web PUBLIC skyvex_support)

add_executable(skyvex ${PROJECT_SOURCE_DIR}/src/main.cpp)
set_target_properties(skyvex PROPERTIES SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
target_link_libraries(skyvex PRIVATE skyvex_game skyvex_compat skyvex_web)
# The models where the game looks first after its working folder (/):
# ../system/.
target_compile_definitions(skyvex PRIVATE SKYVEX_DATA_DIR="/system" SKYVEX_DATA_BELOW="system"
                                          SKYVEX_VERSION="${PROJECT_VERSION}")
set(skyvex_web_models "")
foreach(model mainship enemy1 tank laser1 laser2)
  list(APPEND skyvex_web_models "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/system/${model}.lwo@/system/${model}.lwo")
endforeach()
set(skyvex_page_files ${CMAKE_CURRENT_SOURCE_DIR}/web_page.html ${CMAKE_CURRENT_SOURCE_DIR}/web_page.js)
target_link_options(skyvex PRIVATE
  ${skyvex_web_models}
  "SHELL:--shell-file ${CMAKE_CURRENT_SOURCE_DIR}/web_page.html"
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web_page.js"
  # The frame loop gives the browser its turn from inside (web.cpp);
  # no call made through a pointer ever reaches it.
  -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1
  -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web
  # The page stays as written: this emscripten's HTML minifier step fails.
  -sMINIFY_HTML=0)
set_property(TARGET skyvex APPEND PROPERTY LINK_DEPENDS ${skyvex_page_files})
# emscripten's optimiser runs on the machine's node, which finds Debian's
# JavaScript modules (acorn) only through NODE_PATH.
set_target_properties(skyvex PROPERTIES CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")

# The maths functions' results over the game's inputs, printed on the
# browser's console, to compare with the desktop's skyvex-maths.
add_executable(skyvex-maths ${PROJECT_SOURCE_DIR}/tools/maths-table.cpp)
target_link_libraries(skyvex-maths PRIVATE skyvex_options)
set_target_properties(skyvex-maths PROPERTIES SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
                      CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
target_link_options(skyvex-maths PRIVATE -sENVIRONMENT=web -sMINIFY_HTML=0)
