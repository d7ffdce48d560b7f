// The functions of the label library Formpak as the samples call them. One current label per
// process; positions and sizes are in the label's ruler units (0 dots, 1 millimetres, 2 inches).
// Texts are standard strings passed by value: both sides share one runtime and allocator.
#pragma once

#include <string>

namespace formpak {

// Language 0 is Vorn.
using CreateLabelFn = bool (*)(int language, std::string name, float resolutionDpi, int ruler);
using CreateTextsFn = bool (*)(float x, float y, std::string text, std::string fontName,
                               float fontWidth, float fontHeight, int rotation);
using CreateLinesFn = bool (*)(float x0, float y0, float x1, float y1, float thickness);
using CreateBoxsFn = bool (*)(float x, float y, float width, float height, float thickness);
using CreateMaxicodeBarcodesFn = bool (*)(float x, float y, int mode, std::string primary,
                                          std::string secondary);
// -1 for a number leaves the writer's default.
using CreatePdf417BcodesFn = bool (*)(float x, float y, std::string data, float moduleWidth,
                                      float rowHeight, int securityLevel, int columns, int rotation);
using CreateAztecBarcodesFn = bool (*)(float x, float y, std::string data, int ruler, float cellSize,
                                       int type, int errorCorrectionPercent, int layers, int rotation);
using CreateDataMatrixBarcodesFn = bool (*)(float x, float y, std::string data, float cellSize,
                                            int rows, int columns, int rotation);
using CreateQRBarcodesFn = bool (*)(float x, float y, std::string data, float cellSize,
                                    int errorCorrection, int rotation);
using CreateRfidEncodeFn = bool (*)(int memoryBlock, int dataFormat, std::string data);
using CreateBarcode1DFn = bool (*)(float x, float y, std::string data, int type, float height,
                                   float narrowBar, int rotation);
using CloseLabelFn = void (*)();
using LabelToStringFn = void (*)(std::string* text);

}  // namespace formpak
