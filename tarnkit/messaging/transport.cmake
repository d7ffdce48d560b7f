tarnkit_area(transport
  SOURCES JsonComm.cpp
  DEPS tarnkit_messaging tarnkit_connections)
