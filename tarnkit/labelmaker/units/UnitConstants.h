#pragma once
// Exported unit constants of the label maker (32-bit floats, as all unit arithmetic is).

namespace tarnkit {

// Default printer resolution in dots per inch.
extern const float DEFAULT_DPI;
// Millimetres per inch (25.4 in single precision).
extern const float MM_PER_INCH;
// Typographic points per inch.
extern const float POINTS_PER_INCH;

}  // namespace tarnkit
