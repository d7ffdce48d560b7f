# The Vorn PDF417 and MaxiCode writers; the PDF417 writer sizes its symbol with Stackwright.
tarnkit_area(vorn_pdf417
  SOURCES VornPdf417.cpp VornMaxicode.cpp
  DEPS tarnkit_vorn tarnkit_stackwright)
