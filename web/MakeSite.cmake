# Makes the browser game's site from the linked script and module: every file whose content decides
# the build (the script, the module, the icons) gets a name that carries a hash of its content
# ("ludo.0123abcd45.js"), so that browsers and the server may keep it for good; the page, the
# manifest, the service worker and the favicon keep their names and are always revalidated. Each file
# that compresses gets gzip and brotli copies beside it (brotli where its tool is installed).
# cmake -DSTAGE=<folder with ludo.js, ludo.wasm> -DSOURCE=<web/> -DSITE=<site folder> -DICONS=<ludo-icons>
#       -P MakeSite.cmake
foreach(var STAGE SOURCE SITE ICONS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MakeSite.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
execute_process(COMMAND ${ICONS} ${STAGE} RESULT_VARIABLE painted)
if(NOT painted EQUAL 0)
  message(FATAL_ERROR "the install icons could not be painted (${ICONS})")
endif()

# Copies STAGE/<base>.<ext> into the site as <base>.<hash>.<ext>; the new name in OUT.
function(content_named base ext out)
  file(SHA256 ${STAGE}/${base}.${ext} sum)
  string(SUBSTRING ${sum} 0 10 short)
  set(name ${base}.${short}.${ext})
  configure_file(${STAGE}/${base}.${ext} ${SITE}/${name} COPYONLY)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

content_named(ludo js LUDO_SCRIPT)
content_named(ludo wasm LUDO_WASM)
content_named(icon-192 png LUDO_ICON_192)
content_named(icon-512 png LUDO_ICON_512)
configure_file(${STAGE}/favicon.ico ${SITE}/favicon.ico COPYONLY)
string(SHA256 LUDO_BUILD "${LUDO_SCRIPT}${LUDO_WASM}${LUDO_ICON_192}${LUDO_ICON_512}")
string(SUBSTRING ${LUDO_BUILD} 0 10 LUDO_BUILD)
configure_file(${SOURCE}/manifest.webmanifest ${SITE}/manifest.webmanifest @ONLY)
configure_file(${SOURCE}/index.html ${SITE}/index.html @ONLY)
set(LUDO_FILES "'./', 'index.html', '${LUDO_SCRIPT}', '${LUDO_WASM}', 'manifest.webmanifest', 'favicon.ico', '${LUDO_ICON_192}', '${LUDO_ICON_512}'")
configure_file(${SOURCE}/sw.js ${SITE}/sw.js @ONLY)

find_program(GZIP gzip REQUIRED)
find_program(BROTLI brotli)
file(GLOB served ${SITE}/*)
foreach(file ${served})
  if(file MATCHES "\\.png$")
    continue()  # already compressed
  endif()
  file(SIZE ${file} plain)
  # Written through a pipe, so each copy is newer than its file (the server checks that).
  execute_process(COMMAND ${GZIP} -9 -n -c ${file} OUTPUT_FILE ${file}.gz)
  file(SIZE ${file}.gz packed)
  if(NOT packed LESS plain)
    file(REMOVE ${file}.gz)
  endif()
  if(BROTLI)
    execute_process(COMMAND ${BROTLI} -q 11 -c ${file} OUTPUT_FILE ${file}.br)
    file(SIZE ${file}.br packed)
    if(NOT packed LESS plain)
      file(REMOVE ${file}.br)
    endif()
  endif()
endforeach()
message(STATUS "Site ${LUDO_BUILD}: ${LUDO_SCRIPT}, ${LUDO_WASM}")
