#pragma once
// Process-wide label defaults. Getters hand out the stored objects themselves, so a change made
// through them is seen by every holder. Created once, before first use; no lock afterwards: an
// application that changes the defaults from several threads synchronises itself.

#include <memory>

#include "tarnkit/labelmaker/units/CellSize.h"
#include "tarnkit/labelmaker/units/PrintResolution.h"
#include "tarnkit/labelmaker/units/Ruler.h"

namespace tarnkit {

class Defaults {
public:
    Defaults() = delete;

    // 300 dots per inch at first.
    static std::shared_ptr<PrintResolution> printerResolution();
    static void SetPrinterResolution(std::shared_ptr<PrintResolution> resolution);
    // Dots at first.
    static std::shared_ptr<IRuler> ruler();
    static void SetRuler(std::shared_ptr<IRuler> ruler);
    // 1 (left) at first.
    static long alignment();
    static void SetAlignment(long alignment);
    // 0 (none) at first.
    static long rotation();
    static void SetRotation(long rotation);
    // 0.015 inch at first.
    static std::shared_ptr<ICellSquare> cellSize();
    static void SetCellSize(std::shared_ptr<ICellSquare> cellSize);
    // 0.015 x 0.03 inch at first.
    static std::shared_ptr<ICellRect> cellSizeRect();
    static void SetCellSizeRect(std::shared_ptr<ICellRect> cellSizeRect);
};

}  // namespace tarnkit
