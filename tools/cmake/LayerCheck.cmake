# Run before every build: refuses an include of SDL, OpenGL, EGL or libpng outside
# platform/ (their headers are in the system's folders, where the include roots
# cannot hide them). cmake -DTALVIRA_SOURCE_DIR=<source folder> -P LayerCheck.cmake
set(forbidden "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL|epoxy/|GL/|GLES|EGL/|KHR/|png\\.h|pngconf\\.h)")
set(found "")
foreach(layer engine game script)
  file(GLOB_RECURSE files ${TALVIRA_SOURCE_DIR}/${layer}/*.h ${TALVIRA_SOURCE_DIR}/${layer}/*.hpp
                          ${TALVIRA_SOURCE_DIR}/${layer}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "${forbidden}")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH relative ${TALVIRA_SOURCE_DIR} ${file})
      string(APPEND found "  ${relative}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Only platform/ may include the platform libraries:\n${found}")
endif()
