# The program once more, for the check that lists the functions it never
# reaches (ctest check_reach): every source of the program compiled without
# optimisation or inlining, so each call is a real reference, with each
# function in a section of its own, and linked with section garbage
# collection. The linker's list of removed sections, kept in
# quorxps_reach.gc.txt, is what nothing in the program reaches; the binary
# itself is never run.
option(QUORXPS_REACH_CHECK "Build the program's reachability link (ctest check_reach)" ON)
if(QUORXPS_REACH_CHECK AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT QUORXPS_SANITIZE
   AND NOT QUORXPS_FUZZ AND NOT QUORXPS_SHARED_LIBS)
  add_executable(quorxps_reach
    ${QUORXPS_PLATFORM_SOURCES} ${QUORXPS_NUMERICS_SOURCES} ${QUORXPS_MODEL_SOURCES}
    ${QUORXPS_FORMATS_SOURCES} ${QUORXPS_UI_SOURCES} ${QUORXPS_QT_SOURCES} ${QUORXPS_PROGRAM_SOURCES}
    ${QUORXPS_PRINT_MODULE_SOURCE})
  set_target_properties(quorxps_reach PROPERTIES AUTOMOC ON UNITY_BUILD ${QUORXPS_UNITY_BUILD})
  target_include_directories(quorxps_reach PRIVATE ${CMAKE_SOURCE_DIR}/src)
  # Line tables only: they name the source file of each removed function.
  target_compile_options(quorxps_reach PRIVATE -O0 -fno-inline -g1 -ffunction-sections)
  get_target_property(qt_definitions quorxps_qt COMPILE_DEFINITIONS)
  if(qt_definitions)
    target_compile_definitions(quorxps_reach PRIVATE ${qt_definitions})
  endif()
  # The print module linked in, called where the program loads it.
  target_compile_definitions(quorxps_reach PRIVATE QUORXPS_PRINT_MODULE_LINKED)
  target_link_libraries(quorxps_reach PRIVATE Threads::Threads Qt6::Widgets Qt6::Svg Qt6::PrintSupport)
  if(TARGET X11::X11)
    target_link_libraries(quorxps_reach PRIVATE X11::X11)
  endif()
  target_link_options(quorxps_reach PRIVATE -Wl,--gc-sections -Wl,--print-gc-sections)
  set(QUORXPS_REACH_LOG ${CMAKE_BINARY_DIR}/quorxps_reach.gc.txt)
  set_target_properties(quorxps_reach PROPERTIES RULE_LAUNCH_LINK
    "${CMAKE_SOURCE_DIR}/tests/tools/stderr_to_file.sh ${QUORXPS_REACH_LOG}")
endif()
