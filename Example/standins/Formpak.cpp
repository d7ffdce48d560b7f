// Formpak over Tarnkit's Vorn label writers: one current label per process.
#include "FormpakExports.h"

#include "tarnkit/labelmaker/units/CellSize.h"
#include "tarnkit/labelmaker/units/Defaults.h"
#include "tarnkit/labelmaker/units/Pair.h"
#include "tarnkit/labelmaker/units/PrintPlane.h"
#include "tarnkit/labelmaker/units/PrintResolution.h"
#include "tarnkit/labelmaker/units/Ruler.h"
#include "tarnkit/labelmaker/vorn/VornBarcode1D.h"
#include "tarnkit/labelmaker/vorn/VornBarcode2D.h"
#include "tarnkit/labelmaker/vorn/VornForm.h"
#include "tarnkit/labelmaker/vorn_pdf417/VornMaxicode.h"
#include "tarnkit/labelmaker/vorn_pdf417/VornPdf417.h"
#include "tarnkit/labelmaker/vorn/VornRfid.h"
#include "tarnkit/labelmaker/vorn/VornShapes.h"
#include "tarnkit/labelmaker/vorn/VornText.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace {

// Exports label-building calls that share one process-wide label, kept with its ruler in Current
// and guarded by Mutex. CreateLabel has to succeed first: the other Create functions go through
// withLabel, which hands their lambda the current label under the lock and turns a missing label
// or a std::exception into false. Each lambda configures its Tarnkit object before adding it, so a
// throw during the setup leaves the label as it was. LabelToString renders the label without
// ending it, and CloseLabel empties Current.
constexpr int VornLanguage = 0;
// Tells PrintResolution that the number counts dots per inch. It is fixed here, while the ruler
// for coordinates comes from the caller.
constexpr long InchUnit = 2;

// A null label means there is no current label. When label is set, ruler is set too, because
// CreateLabel stores the ruler first and clears both if anything throws.
struct CurrentLabel {
    std::shared_ptr<tarnkit::Label> label;
    std::shared_ptr<tarnkit::Ruler> ruler;
};

std::mutex Mutex;  // guards Current and the work on it
CurrentLabel Current;

// Runs the work on the current label; false when there is none or the writers refuse.
bool withLabel(const std::function<void(CurrentLabel&)>& work)
{
    std::lock_guard<std::mutex> lock(Mutex);
    // Tested under the lock, so CloseLabel on another thread cannot drop the label between this
    // test and the work.
    if (!Current.label) return false;
    try {
        // The lock is held throughout and is not recursive, so the work must not call another
        // exported function of this library.
        work(Current);
        return true;
    } catch (const std::exception&) {
        // Exceptions stop here, so callers of the C-linkage functions see a plain false instead.
        return false;
    }
}

// Converts a length in the label's ruler to whole printer dots. The cast drops any fraction, so a
// result of 76.9 becomes 76.
std::int32_t dots(const CurrentLabel& current, float value)
{
    return static_cast<std::int32_t>(tarnkit::PrintPlane(current.ruler).toDotsWithScaledNumber(value));
}

// Keeps the coordinates in ruler units, x first. The 2D symbols use this and are given a ruler of
// their own, while texts, lines, boxes and 1D barcodes take dots with y first.
std::shared_ptr<tarnkit::Points> at(float x, float y) { return std::make_shared<tarnkit::Points>(x, y); }

// Shared last steps for symbols measured by the label's ruler. The symbol is added only after both
// setters have succeeded.
template <typename Symbol>
void place(CurrentLabel& current, const std::shared_ptr<Symbol>& symbol, int rotation)
{
    symbol->setRuler(current.ruler);
    symbol->setRotation(rotation);
    current.label->addObject(symbol);
}

}  // namespace

STANDIN_EXPORT bool CreateLabel(int language, std::string name, float resolutionDpi, int ruler)
{
    // Written as a negated comparison so that NaN is refused along with zero and negatives. A
    // refusal here leaves the previous label in place.
    if (language != VornLanguage || !(resolutionDpi > 0)) return false;
    std::lock_guard<std::mutex> lock(Mutex);
    try {
        // Sets a Tarnkit default, not a property of this label, so CloseLabel does not undo it.
        tarnkit::Defaults::SetPrinterResolution(std::make_shared<tarnkit::PrintResolution>(resolutionDpi, InchUnit));
        Current.ruler = std::make_shared<tarnkit::Ruler>(ruler);
        // Replaces a label that was never closed, together with the objects added to it.
        Current.label = std::make_shared<tarnkit::Label>(std::move(name));
        return true;
    } catch (const std::exception&) {
        // A throw may come after the ruler was replaced, which would leave the old label with the
        // new ruler. Both are cleared, so a failed creation also ends the previous label.
        Current = {};
        return false;
    }
}

STANDIN_EXPORT bool CreateAztecBarcodes(float x, float y, std::string data, int ruler, float cellSize, int type,
                                        int errorCorrectionPercent, int layers, int rotation)
{
    // Must precede the cast to unsigned long below, where -1 would turn into a huge number.
    if (type < 0 || type > 4) return false;  // the writer knows five kinds
    return withLabel([&](CurrentLabel& current) {
        // Position and cell size follow the ruler passed in this call, which may differ from the
        // one the label was created with.
        auto symbolRuler = std::make_shared<tarnkit::Ruler>(ruler);
        // Moving out of the captured parameter works because withLabel runs the work at most once.
        auto symbol = std::make_shared<tarnkit::AztecBarcode>(at(x, y), std::move(data));
        symbol->setCellSize(std::make_shared<tarnkit::CellSquare>(cellSize, symbolRuler));
        symbol->setType(static_cast<unsigned long>(type));
        // With -1 the setter is not called and the symbol keeps its own default. Passing 30 and -1
        // fixes only the error correction; -1 and 4 fixes only the layers.
        if (errorCorrectionPercent != -1) symbol->setFixedErrCorrection(errorCorrectionPercent);
        if (layers != -1) symbol->setLayers(layers);
        symbol->setRuler(symbolRuler);
        symbol->setRotation(rotation);
        current.label->addObject(symbol);
    });
}

STANDIN_EXPORT bool CreateTexts(float x, float y, std::string text, int verticalExpansion, int horizontalExpansion)
{
    return withLabel([&](CurrentLabel& current) {
        // The constructor takes y before x, the reverse of this function's parameters.
        current.label->addObject(std::make_shared<tarnkit::Alphanumeric>(
            dots(current, y), dots(current, x), verticalExpansion, horizontalExpansion, std::move(text)));
    });
}

STANDIN_EXPORT bool CreateLines(float x0, float y0, float x1, float y1, float thickness)
{
    return withLabel([&](CurrentLabel& current) {
        // Thickness comes first, then each end point as y before x. Box below uses the same order.
        current.label->addObject(std::make_shared<tarnkit::Line>(dots(current, thickness), dots(current, y0),
                                                                 dots(current, x0), dots(current, y1),
                                                                 dots(current, x1)));
    });
}

STANDIN_EXPORT bool CreateBoxs(float x0, float y0, float x1, float y1, float thickness)
{
    return withLabel([&](CurrentLabel& current) {
        current.label->addObject(std::make_shared<tarnkit::Box>(dots(current, thickness), dots(current, y0),
                                                                dots(current, x0), dots(current, y1),
                                                                dots(current, x1)));
    });
}

STANDIN_EXPORT bool CreateBarcode1D(float x, float y, std::string data, int type)
{
    return withLabel([&](CurrentLabel& current) {
        current.label->addObject(
            std::make_shared<tarnkit::Barcode1D>(type, dots(current, y), dots(current, x), std::move(data)));
    });
}

STANDIN_EXPORT bool CreateQRBarcodes(float x, float y, std::string data, float cellSize, int errorCorrection,
                                     int rotation)
{
    // A negative level would wrap to a large value in the cast to unsigned long. Levels that are
    // too high are left to the writer.
    if (errorCorrection < 0) return false;
    return withLabel([&](CurrentLabel& current) {
        auto symbol = std::make_shared<tarnkit::QRBarcode>(at(x, y), std::move(data));
        symbol->setCellSize(std::make_shared<tarnkit::CellSquare>(cellSize, current.ruler));
        symbol->setErrorCorrection(static_cast<unsigned long>(errorCorrection));
        symbol->description();  // the writer's checks, before the symbol joins the label
        place(current, symbol, rotation);
    });
}

STANDIN_EXPORT bool CreateDataMatrixBarcodes(float x, float y, std::string data, float cellSize, int rows,
                                             int columns, int rotation)
{
    return withLabel([&](CurrentLabel& current) {
        auto symbol = std::make_shared<tarnkit::DataMatrixBarcode>(at(x, y), std::move(data));
        symbol->setCellSize(std::make_shared<tarnkit::CellSquare>(cellSize, current.ruler));
        // The order within the pair is rows, then columns.
        symbol->setRowsCols({rows, columns});
        place(current, symbol, rotation);
    });
}

STANDIN_EXPORT bool CreatePdf417Bcodes(float x, float y, std::string data, float moduleWidth, float rowHeight,
                                       int errorCorrection, int rows, int columns, int rotation)
{
    return withLabel([&](CurrentLabel& current) {
        auto symbol = std::make_shared<tarnkit::Pdf417Barcode>(at(x, y), std::move(data));
        // Module width and row height are separate here, so the cell is a rectangle and not the
        // square used by the other matrix symbols.
        symbol->setCellSize(std::make_shared<tarnkit::CellRect>(moduleWidth, rowHeight, current.ruler));
        symbol->setErrorCorrection(errorCorrection);
        symbol->setRows(rows);
        symbol->setColumns(columns);
        symbol->setRuler(current.ruler);
        symbol->setRotation(rotation);
        symbol->description();  // the encoder's checks (no data, too much data) come first
        current.label->addObject(symbol);
    });
}

STANDIN_EXPORT bool CreateMaxicodeBarcodes(float x, float y, int mode, std::string primary, std::string remaining)
{
    return withLabel([&](CurrentLabel& current) {
        auto message = std::make_shared<tarnkit::MaxicodeMsg>(mode, std::move(primary), std::move(remaining));
        auto symbol = std::make_shared<tarnkit::MaxicodeBarcode>(at(x, y), message);
        symbol->setRuler(current.ruler);
        // The returned text is discarded; the call is made for its checks. A refusal here costs
        // only this symbol, whereas one during LabelToString would empty the text of the whole
        // label.
        symbol->description();
        current.label->addObject(symbol);
    });
}

STANDIN_EXPORT bool CreateRfidEncode(int memoryBlock, int dataFormat, int bitCount, std::string data)
{
    return withLabel([&](CurrentLabel& current) {
        auto write = std::make_shared<tarnkit::RfidWrite>(memoryBlock, dataFormat, bitCount, std::move(data));
        // Same early check as for the barcodes, made before the write joins the label.
        write->description();
        current.label->addObject(write);
    });
}

STANDIN_EXPORT void LabelToString(std::string* text)
{
    // The string belongs to the caller. It is overwritten with the label's text, or left empty
    // when there is no label or rendering throws, so an empty result is the only sign of failure.
    if (!text) return;
    std::lock_guard<std::mutex> lock(Mutex);
    try {
        *text = Current.label ? Current.label->description() : std::string();
    } catch (const std::exception&) {
        text->clear();
    }
}

STANDIN_EXPORT void CloseLabel()
{
    std::lock_guard<std::mutex> lock(Mutex);
    // Drops the label and ruler together. Repeating the call without a label changes nothing.
    Current = {};
}
