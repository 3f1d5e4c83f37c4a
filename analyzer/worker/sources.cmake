# Sources of the comparison worker, shared by analyzer/worker/CMakeLists.txt and the
# ThreadSanitizer build of the worker's test (tests/analyzer/tsan).
set(ORB_COMPARE_WORKER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/compare_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compare_worker.cpp)
