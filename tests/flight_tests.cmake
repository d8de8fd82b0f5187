# The stand-in host's flight: the atmosphere, the physics on vessels the
# tests define, the bundled return flight (events, sub-step halving, save and
# resume), ruv-fly's flight outputs, and the Windows build's flight beside
# the Linux one.

set(_ruv_flight_tests ${CMAKE_CURRENT_LIST_DIR})

ruv_add_gtest(atmosphere_test
  SOURCES ${_ruv_flight_tests}/atmosphere_test.cpp
  LIBS standin_host)

ruv_add_gtest(physics_test
  SOURCES ${_ruv_flight_tests}/physics_test.cpp
  LIBS standin_host)

ruv_add_gtest(bundled_flight_test
  SOURCES ${_ruv_flight_tests}/bundled_flight_test.cpp
  LIBS ruv_fly_lib
  DEPENDS ruv_velm)

ruv_add_gtest(flight_outputs_test
  SOURCES ${_ruv_flight_tests}/flight_outputs_test.cpp
  LIBS ruv_fly_lib
  DEPENDS ruv_velm)
