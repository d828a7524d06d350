# A game allocates and frees many small, short-lived blocks (command records,
# card lists, event arguments, the AI's per-decision lists); glibc's malloc
# spends about an eighth of an AI-only game on them. mimalloc's thread-local
# free lists serve the same calls for much less, so the programs that play
# games link it and it takes over malloc and operator new process-wide.
# The sanitizers replace the allocator themselves, so those builds keep theirs.
option(HEARTS_FAST_ALLOCATOR "Link the game, its tests and benchmarks with mimalloc" ON)
if(HEARTS_SANITIZE OR HEARTS_FUZZ)
  set(HEARTS_FAST_ALLOCATOR OFF)
endif()
if(HEARTS_FAST_ALLOCATOR)
  find_package(mimalloc 2 REQUIRED)
  # Nothing calls mimalloc by name, so a linker that drops unreferenced
  # libraries (--as-needed) would leave glibc's malloc in place without a word.
  set(CMAKE_LINK_LIBRARY_USING_HEARTS_KEEP_LINKED "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>"
                                                  "LINKER:--pop-state")
  set(CMAKE_LINK_LIBRARY_USING_HEARTS_KEEP_LINKED_SUPPORTED TRUE)
endif()

function(hearts_use_fast_allocator target)
  if(HEARTS_FAST_ALLOCATOR)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:HEARTS_KEEP_LINKED,mimalloc>")
    target_compile_definitions(${target} PRIVATE HEARTS_FAST_ALLOCATOR=1)
  endif()
endfunction()
