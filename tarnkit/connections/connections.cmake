tarnkit_area(connections
  SOURCES AComm.cpp Descriptors.cpp
  DEPS tarnkit_support)
