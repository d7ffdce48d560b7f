/*
 * Holds the label defaults for the whole process in two places: shared objects in one lazily
 * created State, and two plain numbers in atomics. The first call that touches any of the objects
 * builds all four. Setters swap the stored pointer, so code that fetched the previous object keeps
 * it and does not see the replacement.
 */
#include "tarnkit/labelmaker/units/Defaults.h"

#include <atomic>

#include "tarnkit/labelmaker/units/UnitConstants.h"

namespace tarnkit {

namespace {

struct State {
    std::shared_ptr<PrintResolution> resolution = std::make_shared<PrintResolution>(DEFAULT_DPI, ScaleEnum::INCH);
    std::shared_ptr<IRuler> ruler = std::make_shared<Ruler>(0);
    // Each cell size gets an inch ruler of its own, so replacing or changing the default ruler
    // leaves the cell sizes alone.
    std::shared_ptr<ICellSquare> cellSize =
        std::make_shared<CellSquare>(0.015f, std::make_shared<Ruler>(ScaleEnum::INCH));
    std::shared_ptr<ICellRect> cellSizeRect =
        std::make_shared<CellRect>(0.015f, 0.03f, std::make_shared<Ruler>(ScaleEnum::INCH));
};

// Created on first use; the initialisation of a function-local static runs exactly once.
State& state() {
    static State s;
    return s;
}

// Each load or store is indivisible on its own, which the pointers in State are not.
std::atomic<long> gAlignment{1};
std::atomic<long> gRotation{0};

}  // namespace

std::shared_ptr<PrintResolution> Defaults::printerResolution() { return state().resolution; }
void Defaults::SetPrinterResolution(std::shared_ptr<PrintResolution> resolution) {
    state().resolution = std::move(resolution);
}

std::shared_ptr<IRuler> Defaults::ruler() { return state().ruler; }
void Defaults::SetRuler(std::shared_ptr<IRuler> ruler) { state().ruler = std::move(ruler); }

long Defaults::alignment() { return gAlignment.load(); }
void Defaults::SetAlignment(long alignment) { gAlignment.store(alignment); }

long Defaults::rotation() { return gRotation.load(); }
void Defaults::SetRotation(long rotation) { gRotation.store(rotation); }

std::shared_ptr<ICellSquare> Defaults::cellSize() { return state().cellSize; }
void Defaults::SetCellSize(std::shared_ptr<ICellSquare> cellSize) { state().cellSize = std::move(cellSize); }

std::shared_ptr<ICellRect> Defaults::cellSizeRect() { return state().cellSizeRect; }
void Defaults::SetCellSizeRect(std::shared_ptr<ICellRect> cellSizeRect) {
    state().cellSizeRect = std::move(cellSizeRect);
}

}  // namespace tarnkit
