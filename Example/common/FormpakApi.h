// The functions of the label library Formpak as the samples call them. One current label per
// process; positions and sizes are in the label's ruler units (0 dots, 1 millimetres, 2 inches).
// Texts are standard strings passed by value: both sides share one runtime and allocator.
#pragma once

#include <string>

namespace formpak {

// Language 0 is Vorn. The label's ruler applies to the positions of the other functions.
using CreateLabelFn = bool (*)(int language, std::string name, float resolutionDpi, int ruler);
// Text at a position with vertical and horizontal expansion of the printer font.
using CreateTextsFn = bool (*)(float x, float y, std::string text, int verticalExpansion, int horizontalExpansion);
using CreateLinesFn = bool (*)(float x0, float y0, float x1, float y1, float thickness);
using CreateBoxsFn = bool (*)(float x0, float y0, float x1, float y1, float thickness);
// MaxiCode mode (2 to 6), primary and remaining message.
using CreateMaxicodeBarcodesFn = bool (*)(float x, float y, int mode, std::string primary,
                                          std::string remaining);
// Module width and row height in the label's ruler; error correction level, rows and columns
// as the writer takes them.
using CreatePdf417BcodesFn = bool (*)(float x, float y, std::string data, float moduleWidth,
                                      float rowHeight, int errorCorrection, int rows, int columns,
                                      int rotation);
// -1 for the percentage or the layers leaves the writer's default.
using CreateAztecBarcodesFn = bool (*)(float x, float y, std::string data, int ruler, float cellSize,
                                       int type, int errorCorrectionPercent, int layers, int rotation);
using CreateDataMatrixBarcodesFn = bool (*)(float x, float y, std::string data, float cellSize,
                                            int rows, int columns, int rotation);
using CreateQRBarcodesFn = bool (*)(float x, float y, std::string data, float cellSize,
                                    int errorCorrection, int rotation);
// RFID memory block, data format and bit count of the data to write.
using CreateRfidEncodeFn = bool (*)(int memoryBlock, int dataFormat, int bitCount, std::string data);
// Vorn 1D barcode type.
using CreateBarcode1DFn = bool (*)(float x, float y, std::string data, int type);
using CloseLabelFn = void (*)();
using LabelToStringFn = void (*)(std::string* text);

}  // namespace formpak
