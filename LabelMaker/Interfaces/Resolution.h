#pragma once
// The printer-resolution class that IPlacement and Coordinate each define: the same constructor
// and setters, with the millimetres-per-inch factor read where each module reads it.

#include "pyrt/Class.h"

namespace quorvi {

// Reads the factor when a setter runs.
using Factor = pyrt::Ref (*)(const pyrt::Call&);

// Adds __init__(self, dots_per_unit: float, unit: ScaleEnum) (the setter that unit names, by
// equality with the module's ScaleEnum.INCH and ScaleEnum.MM looked up now, else
// ValueError("Invalid unit for resolution")), set_dots_per_inch and set_dots_per_mm (each stores
// its value, then derives the other through the factor). initDoc may be NULL.
void addResolutionMethods(pyrt::ClassBuilder& cls, Factor factor, const char* initDoc);

}  // namespace quorvi
