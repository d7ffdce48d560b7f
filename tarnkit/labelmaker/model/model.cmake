tarnkit_area(model
  SOURCES Shapes.cpp Text.cpp Barcode1D.cpp Rfid.cpp ResidentFonts.cpp Barcode2D.cpp Maxicode.cpp
  DEPS tarnkit_units tarnkit_support)
