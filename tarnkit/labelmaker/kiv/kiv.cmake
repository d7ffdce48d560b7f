tarnkit_area(kiv
  SOURCES KivConstants.cpp KivCmd.cpp Kiv.cpp KivTranslate.cpp
  DEPS tarnkit_model tarnkit_units tarnkit_support)
