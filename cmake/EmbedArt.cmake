# Writes a C++ source that registers every SVG picture of the artwork folder as a data resource of
# type "SVG" of the editor's module. A tool-bar picture, buttons/NNN-Name.svg, is registered as
# "BUTTONn" (n = NNN, the picture's place in the strips); any other picture by its file name
# without the extension. Run as: cmake -DART_DIR=... -DOUTPUT=... -P EmbedArt.cmake
file(GLOB_RECURSE pictures RELATIVE ${ART_DIR} ${ART_DIR}/*.svg)
list(SORT pictures)
set(arrays "")
set(calls "")
set(index 0)
foreach(picture ${pictures})
  get_filename_component(stem ${picture} NAME_WE)
  get_filename_component(folder ${picture} DIRECTORY)
  set(name ${stem})
  if(folder STREQUAL "buttons")
    if(NOT stem MATCHES "^([0-9][0-9][0-9])-")
      message(FATAL_ERROR "A tool-bar picture is named NNN-Name.svg: ${picture}")
    endif()
    math(EXPR number "${CMAKE_MATCH_1}")
    set(name "BUTTON${number}")
  endif()
  file(READ ${ART_DIR}/${picture} bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(APPEND arrays "// ${picture}\nconst unsigned char kArt${index}[] = {${bytes}};\n")
  string(APPEND calls "    platform::RegisterDataResource(\"KDW32\", \"SVG\", \"${name}\", kArt${index}, sizeof kArt${index});\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new
  "// Generated from the artwork folder App/Resources/art; do not edit.\n"
  "#include \"platform/Resources.h\"\n\nnamespace kdw {\n\nnamespace {\n\n${arrays}\n} // namespace\n\n"
  "void RegisterArt() {\n${calls}}\n\n} // namespace kdw\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
