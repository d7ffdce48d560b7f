tarnkit_area(framing
  SOURCES FrameCutter.cpp
  DEPS tarnkit_support)
