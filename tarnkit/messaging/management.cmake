tarnkit_area(management
  SOURCES Missive.cpp Config.cpp Base64.cpp ReportContent.cpp RfidReport.cpp SnyReport.cpp
          ProfileStore.cpp JsonMessenger.cpp MonitorTeardown.cpp RfidMonitor.cpp SnyMonitor.cpp
  DEPS tarnkit_messaging tarnkit_framing tarnkit_transport tarnkit_usb tarnkit_alerts)
