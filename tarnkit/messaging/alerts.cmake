tarnkit_area(alerts
  SOURCES AlertMonitor.cpp PrinterInfo.cpp PrinterMonitor.cpp
  DEPS tarnkit_transport)
