# The program's layers as library targets, and the means that keep them apart.
#
# Each layer's headers are reached through an include root of its own in the build
# folder: a tree of links to the layer's source folders. A layer sees its own root
# and, through what it links, the roots of the layers below it, so a source file
# that includes a header of a higher layer does not compile. The platform libraries
# (SDL2, OpenGL, libpng) are linked privately by the platform layer; their headers
# sit in the system's folders where any file could reach them, so a check run before
# every build refuses their includes outside platform/.

set(TALVIRA_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

add_custom_target(talvira_layer_check
  COMMAND ${CMAKE_COMMAND} -DTALVIRA_SOURCE_DIR=${CMAKE_SOURCE_DIR}
          -P ${CMAKE_SOURCE_DIR}/tools/cmake/LayerCheck.cmake
  COMMENT "Checking that no file includes past its layer"
  VERBATIM)

# talvira_add_layer(<target> <folder> <excluded sub-folders>): a static library whose
# include root links <folder> (without the excluded sub-folders, which belong to a
# layer above) under its own relative path.
function(talvira_add_layer target folder excluded)
  add_library(${target} STATIC)
  set(root ${TALVIRA_INCLUDE_ROOT}/${target})
  set(link ${root}/${folder})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(excluded STREQUAL "")
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
  else()
    file(MAKE_DIRECTORY ${link})
    file(GLOB entries LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${folder}/*)
    foreach(entry IN LISTS entries)
      get_filename_component(name ${entry} NAME)
      if(IS_DIRECTORY ${entry} AND NOT name IN_LIST excluded)
        file(CREATE_LINK ${entry} ${link}/${name} SYMBOLIC)
      endif()
    endforeach()
  endif()
  target_include_directories(${target} PUBLIC ${root})
  add_dependencies(${target} talvira_layer_check)
endfunction()

# The layer target a source folder belongs to.
function(talvira_layer_of folder out)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${folder})
  if(relative MATCHES "^engine/app(/|$)")
    set(${out} talvira_app PARENT_SCOPE)
  elseif(relative MATCHES "^(platform|engine|game|script)(/|$)")
    set(${out} talvira_${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    message(FATAL_ERROR "${relative} belongs to no layer")
  endif()
endfunction()

# talvira_area_sources([file...]): adds the named sources of the current folder, or
# all of its *.cpp files, to the folder's layer. The entry point stays out: it is
# the executable's alone, so tests can bring their own main.
function(talvira_area_sources)
  talvira_layer_of(${CMAKE_CURRENT_SOURCE_DIR} target)
  if(ARGN)
    list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  list(FILTER sources EXCLUDE REGEX "/engine/app/Main\\.cpp$")
  target_sources(${target} PRIVATE ${sources})
endfunction()

# talvira_add_areas(<folder>...): every folder below the given ones that has a
# CMakeLists.txt of its own. A new area is picked up by the next build.
function(talvira_add_areas)
  foreach(top IN LISTS ARGN)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${top}/CMakeLists.txt)
    foreach(list_file IN LISTS lists)
      get_filename_component(dir ${list_file} DIRECTORY)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${dir})
      # Build trees go under obj/, so that build/game holds nothing but the game.
      add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/obj/${relative})
    endforeach()
  endforeach()
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt of its own
# (the data kit and the game's data).
function(talvira_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS entries)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# A layer whose areas have no sources yet still makes a library, so that the
# layers above can link it.
function(talvira_complete_layers)
  foreach(target IN LISTS ARGN)
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      set(empty ${CMAKE_BINARY_DIR}/obj/${target}_empty.cpp)
      file(WRITE ${empty} "// ${target} has no sources of its own yet.\n")
      target_sources(${target} PRIVATE ${empty})
    endif()
  endforeach()
endfunction()
