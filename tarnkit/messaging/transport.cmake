tarnkit_area(transport
  SOURCES JsonComm.cpp JsonCommChannels.cpp JsonConnection.cpp JsonCommController.cpp Setting.cpp SettingsReadWrite.cpp
  DEPS tarnkit_messaging tarnkit_framing tarnkit_connections)
