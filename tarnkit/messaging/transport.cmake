tarnkit_area(transport
  SOURCES JsonComm.cpp JsonConnection.cpp JsonCommController.cpp Setting.cpp SettingsReadWrite.cpp
  DEPS tarnkit_messaging tarnkit_connections)
