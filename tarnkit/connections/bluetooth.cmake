# The Bluetooth link on BlueZ: D-Bus through sd-bus, SDP and RFCOMM sockets (headers only).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET GLOBAL libsystemd)
find_path(BLUETOOTH_INCLUDE_DIR bluetooth/rfcomm.h REQUIRED)

tarnkit_area(bluetooth
  SOURCES BtChannel.cpp BtComm.cpp SdpRecords.cpp BluezBackend.cpp
  DEPS tarnkit_connections tarnkit_support PkgConfig::SYSTEMD)
target_include_directories(tarnkit_bluetooth PRIVATE ${BLUETOOTH_INCLUDE_DIR})
