tarnkit_area(units
  SOURCES PrintResolution.cpp PrintPlane.cpp Defaults.cpp
  DEPS tarnkit_support)
