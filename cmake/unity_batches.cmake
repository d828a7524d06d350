# Sizes each target's unity batches. Most of a unit's compile time goes to the
# templates its headers instantiate (JSON records, nlohmann's parser, fmt,
# GoogleTest) and to generating their code, which every batch repeats: fewer,
# larger batches save that work, but a clean build also needs enough batches
# to keep every core busy and no batch so large that it is the last one
# running. So a target's sources are split into the fewest batches of at most
# HEARTS_UNITY_MAX_BATCH files, and its files are shared out evenly among
# them (22 files make two batches of 11, not one of 16 and one of 6).
function(hearts_balance_unity_batches dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT unity)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
    list(LENGTH sources count)
    if(count EQUAL 0)
      continue()
    endif()
    math(EXPR batches "(${count} + ${HEARTS_UNITY_MAX_BATCH} - 1) / ${HEARTS_UNITY_MAX_BATCH}")
    math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
    set_property(TARGET ${target} PROPERTY UNITY_BUILD_BATCH_SIZE ${size})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    hearts_balance_unity_batches(${subdir})
  endforeach()
endfunction()
