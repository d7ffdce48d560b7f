tarnkit_area(management
  SOURCES Missive.cpp Config.cpp Base64.cpp ReportContent.cpp RfidReport.cpp SnyReport.cpp
          ProfileStore.cpp
  DEPS tarnkit_messaging tarnkit_transport)
