tarnkit_area(kiv
  SOURCES KivConstants.cpp KivCmd.cpp KIV.cpp KivTranslate.cpp KivShapes.cpp KivText.cpp KivBarcode1D.cpp
          KivSymbol.cpp KivBarcode2D.cpp KivMaxicode.cpp KivRfid.cpp KivForm.cpp
  DEPS tarnkit_model tarnkit_units tarnkit_support)
