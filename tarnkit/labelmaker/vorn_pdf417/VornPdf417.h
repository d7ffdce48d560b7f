#pragma once
// The Vorn PDF417 writer: sizes the symbol with a fresh Stackwright per rendering and writes the
// PDF417 command with the width and position that size implies.

#include <memory>
#include <optional>
#include <string>

#include "tarnkit/labelmaker/model/Barcode2D.h"

namespace tarnkit {

class Pdf417Barcode : public APdf417 {
public:
    Pdf417Barcode() = default;
    Pdf417Barcode(std::shared_ptr<IPoint> start, std::optional<std::string> data)
        : APdf417(std::move(start), std::move(data)) {}

    // One PDF417 command. When columns is 0 it stores the encoder's column count into it.
    // Raises the encoder's "InvalidArgument" (no data) and "ApplicationException" (overflow).
    std::string description() const override;
};

}  // namespace tarnkit
