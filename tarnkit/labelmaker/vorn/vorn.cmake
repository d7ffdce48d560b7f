# The Vorn writers. The command model and word tables (VornCmd, VORN, Translate, VornFraming)
# need only the label model and the units, so tools and Python modules can link tarnkit_vorn
# without the shared library.
tarnkit_area(vorn
  SOURCES VornConstants.cpp VornCmd.cpp VORN.cpp Translate.cpp VornFraming.cpp
          VornShapes.cpp VornText.cpp VornBarcode1D.cpp VornBarcode2D.cpp VornRfid.cpp VornForm.cpp
  DEPS tarnkit_model tarnkit_units tarnkit_support)
