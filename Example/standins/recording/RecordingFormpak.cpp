// Recording Formpak: logs every call and hands out a canned label text.
// RECORDING_EMPTY_LABEL: "1" leaves the label text empty.
#include "../FormpakExports.h"
#include "CallLog.h"

#include <string>

using namespace recording;

// Turns each label call into one log line built from its arguments, and keeps no label state, so
// the calls do not affect one another. Texts go through quoted and numbers through number, in
// parameter order, which lets a log be compared with the expected calls line by line.
// LabelToString does not assemble what the Create calls described: it hands out a fixed text
// whether or not CreateLabel or CloseLabel came before.
STANDIN_EXPORT bool CreateLabel(int language, std::string name, float resolutionDpi, int ruler)
{
    record("CreateLabel(" + number(language) + ", " + quoted(name) + ", " + number(resolutionDpi) + ", " +
           number(ruler) + ")");
    return true;
}

STANDIN_EXPORT bool CreateTexts(float x, float y, std::string text, int verticalExpansion, int horizontalExpansion)
{
    // The float overload writes the shortest text that reads back as the same value, so an x of
    // 0.1f is logged as 0.1 and a y of 2.0f as 2. A whole float therefore looks just like an int
    // in the log.
    record("CreateTexts(" + number(x) + ", " + number(y) + ", " + quoted(text) + ", " + number(verticalExpansion) +
           ", " + number(horizontalExpansion) + ")");
    return true;
}

STANDIN_EXPORT bool CreateLines(float x0, float y0, float x1, float y1, float thickness)
{
    // The arguments have the same types and order as those of CreateBoxs, so only the name at the
    // start of the log line tells the two apart.
    record("CreateLines(" + number(x0) + ", " + number(y0) + ", " + number(x1) + ", " + number(y1) + ", " +
           number(thickness) + ")");
    return true;
}

STANDIN_EXPORT bool CreateBoxs(float x0, float y0, float x1, float y1, float thickness)
{
    record("CreateBoxs(" + number(x0) + ", " + number(y0) + ", " + number(x1) + ", " + number(y1) + ", " +
           number(thickness) + ")");
    return true;
}

STANDIN_EXPORT bool CreateMaxicodeBarcodes(float x, float y, int mode, std::string primary, std::string remaining)
{
    // Quoting escapes control characters, so a byte 0x1d in either text appears as \x1d and a line
    // break cannot split the call over two log lines.
    record("CreateMaxicodeBarcodes(" + number(x) + ", " + number(y) + ", " + number(mode) + ", " + quoted(primary) +
           ", " + quoted(remaining) + ")");
    return true;
}

STANDIN_EXPORT bool CreatePdf417Bcodes(float x, float y, std::string data, float moduleWidth, float rowHeight,
                                       int errorCorrection, int rows, int columns, int rotation)
{
    record("CreatePdf417Bcodes(" + number(x) + ", " + number(y) + ", " + quoted(data) + ", " + number(moduleWidth) +
           ", " + number(rowHeight) + ", " + number(errorCorrection) + ", " + number(rows) + ", " + number(columns) +
           ", " + number(rotation) + ")");
    return true;
}

STANDIN_EXPORT bool CreateAztecBarcodes(float x, float y, std::string data, int ruler, float cellSize, int type,
                                        int errorCorrectionPercent, int layers, int rotation)
{
    // Here ruler stands between data and cellSize, while the Data Matrix and QR calls have no
    // ruler. The log carries no argument names, so values can only be identified by position.
    record("CreateAztecBarcodes(" + number(x) + ", " + number(y) + ", " + quoted(data) + ", " + number(ruler) +
           ", " + number(cellSize) + ", " + number(type) + ", " + number(errorCorrectionPercent) + ", " +
           number(layers) + ", " + number(rotation) + ")");
    return true;
}

STANDIN_EXPORT bool CreateDataMatrixBarcodes(float x, float y, std::string data, float cellSize, int rows,
                                             int columns, int rotation)
{
    record("CreateDataMatrixBarcodes(" + number(x) + ", " + number(y) + ", " + quoted(data) + ", " +
           number(cellSize) + ", " + number(rows) + ", " + number(columns) + ", " + number(rotation) + ")");
    return true;
}

STANDIN_EXPORT bool CreateQRBarcodes(float x, float y, std::string data, float cellSize, int errorCorrection,
                                     int rotation)
{
    record("CreateQRBarcodes(" + number(x) + ", " + number(y) + ", " + quoted(data) + ", " + number(cellSize) +
           ", " + number(errorCorrection) + ", " + number(rotation) + ")");
    return true;
}

STANDIN_EXPORT bool CreateRfidEncode(int memoryBlock, int dataFormat, int bitCount, std::string data)
{
    record("CreateRfidEncode(" + number(memoryBlock) + ", " + number(dataFormat) + ", " + number(bitCount) + ", " +
           quoted(data) + ")");
    return true;
}

STANDIN_EXPORT bool CreateBarcode1D(float x, float y, std::string data, int type)
{
    record("CreateBarcode1D(" + number(x) + ", " + number(y) + ", " + quoted(data) + ", " + number(type) + ")");
    return true;
}

STANDIN_EXPORT void CloseLabel() { record("CloseLabel()"); }

STANDIN_EXPORT void LabelToString(std::string* text)
{
    // The first literal is wrapped in std::string because the conditional yields a const char*,
    // and two such pointers cannot be added.
    record(std::string("LabelToString(") + (text ? "not null" : "null") + ")");
    // With the setting at "1" nothing is assigned, so the string keeps what the caller put in it
    // and comes back empty only if it went in empty. Otherwise any earlier content is replaced.
    if (text && setting("RECORDING_EMPTY_LABEL") != "1") *text = "REM AztecBcodes\r\nPRINT 1\r\n";
}
