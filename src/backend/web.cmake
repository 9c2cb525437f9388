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
  # The page stays as written: this emscripten's HTML minifier step fails.
  -sMINIFY_HTML=0)
if(SKYVEX_WEB_THREADS)
  # The drawing threads in workers, made at start-up (one cannot be made
  # while the page's thread waits for it); as many as web_page.js's
  # kMostThreads. The memory grows as the desktop's does: what the page's
  # script reads of it a frame (the picture) is little.
  target_link_options(skyvex PRIVATE -pthread -sPTHREAD_POOL_SIZE=8 -sENVIRONMENT=web,worker
                      -Wno-pthreads-mem-growth)
else()
  target_link_options(skyvex PRIVATE -sENVIRONMENT=web)
endif()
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

# Beside the SIMD module, the same program built without WebAssembly SIMD
# (the rasteriser's plain loop alone) for browsers that have none, and
# one with drawing threads, for pages served cross-origin isolated: each a
# build of its own (plain-build/, threads-build/), its module copied to
# plain/ or threads/, where the page loads it from (web_page.html).
if(SKYVEX_WEB_SIMD AND NOT SKYVEX_WEB_THREADS)
  include(ExternalProject)
  foreach(variant plain threads)
    set(variant_build ${PROJECT_BINARY_DIR}/${variant}-build)
    set(variant_files ${variant_build}/skyvex.js ${variant_build}/skyvex.wasm ${variant_build}/skyvex.data)
    if(variant STREQUAL plain)
      set(variant_options -DSKYVEX_WEB_SIMD=OFF)
    else()
      set(variant_options -DSKYVEX_WEB_THREADS=ON)
      list(APPEND variant_files ${variant_build}/skyvex.worker.js)
    endif()
    ExternalProject_Add(skyvex_${variant}
      SOURCE_DIR ${PROJECT_SOURCE_DIR}
      BINARY_DIR ${variant_build}
      CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
                 -DSKYVEX_WERROR=${SKYVEX_WERROR} ${variant_options}
      INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/${variant}
        COMMAND ${CMAKE_COMMAND} -E copy ${variant_files} ${PROJECT_BINARY_DIR}/${variant}/
      BUILD_ALWAYS ON)
  endforeach()
endif()
