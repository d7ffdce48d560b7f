#pragma once
// Shared steps of the Kiv 2D symbol writers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarnkit/labelmaker/units/CellSize.h"
#include "tarnkit/labelmaker/units/Pair.h"
#include "tarnkit/labelmaker/units/Ruler.h"

namespace tarnkit::kivsymbol {

// BARCODE, the parameters, the framed data and STOP.
std::string text(std::vector<std::string> parameters, const std::string& data);
// The rotation word of a model rotation, "" for no rotation.
std::string rotationWord(long modelRotation);
// Appends SR and SC: the start in dots of the ruler's plane, truncated toward zero.
void appendStart(std::vector<std::string>& parameters, const std::shared_ptr<IPoint>& start,
                 const std::shared_ptr<IRuler>& ruler);
// A module size in dots of the cell size's own ruler.
float moduleDots(const ICellSquare& cellSize, float value);

}  // namespace tarnkit::kivsymbol
