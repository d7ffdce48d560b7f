// The functions a Formpak stand-in exports, checked against the types the samples call them by.
#pragma once

#include "Export.h"
#include "FormpakApi.h"

#include <string>
#include <type_traits>

// Declares the thirteen exported functions and checks at compile time that each has exactly the
// pointer type the samples cast it to. C linkage keeps parameter types out of the symbol name, so
// a lookup by name would succeed even with a wrong signature; the assertions turn that mismatch
// into a build error. A signature change therefore has to be made here, in the definition and in
// FormpakApi.h together.
STANDIN_EXPORT bool CreateLabel(int language, std::string name, float resolutionDpi, int ruler);
STANDIN_EXPORT bool CreateTexts(float x, float y, std::string text, int verticalExpansion, int horizontalExpansion);
STANDIN_EXPORT bool CreateLines(float x0, float y0, float x1, float y1, float thickness);
STANDIN_EXPORT bool CreateBoxs(float x0, float y0, float x1, float y1, float thickness);
STANDIN_EXPORT bool CreateMaxicodeBarcodes(float x, float y, int mode, std::string primary, std::string remaining);
STANDIN_EXPORT bool CreatePdf417Bcodes(float x, float y, std::string data, float moduleWidth, float rowHeight,
                                       int errorCorrection, int rows, int columns, int rotation);
// The only barcode call with a ruler of its own; the others use the label's. Type runs from 0 to
// 4, and -1 for error correction or layers keeps the default.
STANDIN_EXPORT bool CreateAztecBarcodes(float x, float y, std::string data, int ruler, float cellSize, int type,
                                        int errorCorrectionPercent, int layers, int rotation);
STANDIN_EXPORT bool CreateDataMatrixBarcodes(float x, float y, std::string data, float cellSize, int rows,
                                             int columns, int rotation);
STANDIN_EXPORT bool CreateQRBarcodes(float x, float y, std::string data, float cellSize, int errorCorrection,
                                     int rotation);
STANDIN_EXPORT bool CreateRfidEncode(int memoryBlock, int dataFormat, int bitCount, std::string data);
STANDIN_EXPORT bool CreateBarcode1D(float x, float y, std::string data, int type);
STANDIN_EXPORT void CloseLabel();
// Reports failure only through an empty string, having no return value.
STANDIN_EXPORT void LabelToString(std::string* text);

// Compares return and parameter types, not parameter names, so swapping two floats such as x and y
// would still pass.
static_assert(std::is_same_v<decltype(&CreateLabel), formpak::CreateLabelFn>);
static_assert(std::is_same_v<decltype(&CreateTexts), formpak::CreateTextsFn>);
static_assert(std::is_same_v<decltype(&CreateLines), formpak::CreateLinesFn>);
static_assert(std::is_same_v<decltype(&CreateBoxs), formpak::CreateBoxsFn>);
static_assert(std::is_same_v<decltype(&CreateMaxicodeBarcodes), formpak::CreateMaxicodeBarcodesFn>);
static_assert(std::is_same_v<decltype(&CreatePdf417Bcodes), formpak::CreatePdf417BcodesFn>);
static_assert(std::is_same_v<decltype(&CreateAztecBarcodes), formpak::CreateAztecBarcodesFn>);
static_assert(std::is_same_v<decltype(&CreateDataMatrixBarcodes), formpak::CreateDataMatrixBarcodesFn>);
static_assert(std::is_same_v<decltype(&CreateQRBarcodes), formpak::CreateQRBarcodesFn>);
static_assert(std::is_same_v<decltype(&CreateRfidEncode), formpak::CreateRfidEncodeFn>);
static_assert(std::is_same_v<decltype(&CreateBarcode1D), formpak::CreateBarcode1DFn>);
static_assert(std::is_same_v<decltype(&CloseLabel), formpak::CloseLabelFn>);
static_assert(std::is_same_v<decltype(&LabelToString), formpak::LabelToStringFn>);
