tarnkit_area(management
  SOURCES Missive.cpp Config.cpp Base64.cpp ReportContent.cpp RfidReport.cpp SnyReport.cpp
          ProfileStore.cpp JsonMessenger.cpp
  DEPS tarnkit_messaging tarnkit_framing tarnkit_transport tarnkit_usb)
