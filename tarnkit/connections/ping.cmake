tarnkit_area(ping
  SOURCES RunLoop.cpp IcmpEchoClient.cpp PrinterUtil.cpp
  DEPS tarnkit_support)
