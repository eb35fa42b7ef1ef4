# The operating-system pieces of the single-instance hand-off: POSIX shared
# memory with byte-range locks, named semaphores, the shared block's layout.
add_library(norvale_instance_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/InstanceBlock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SharedBlock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SharedNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SharedSemaphore.cpp
)
target_link_libraries(norvale_instance_platform PUBLIC Threads::Threads)
