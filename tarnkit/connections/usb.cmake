# The USB link, its discovery records and the device listing, on libusb-1.0.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET GLOBAL libusb-1.0)

# The maker's USB vendor identifiers that discovery accepts (comma-separated, decimal or 0x-hex).
# No default: until it is set, no USB device is accepted.
set(TARNKIT_USB_VENDOR_IDS "" CACHE STRING "USB vendor identifiers of the maker's printers")

tarnkit_area(usb
  SOURCES UsbInterfaceInfo.cpp UsbSettings.cpp UsbDiscovery.cpp UsbComm.cpp UsbConnection.cpp
          LibusbBackend.cpp
  DEPS tarnkit_connections tarnkit_support PkgConfig::LIBUSB)
set_property(SOURCE UsbSettings.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS "TARNKIT_USB_VENDOR_IDS=\"${TARNKIT_USB_VENDOR_IDS}\"")
