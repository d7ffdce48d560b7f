/*
 * Builds the plain summary of a 1D barcode, such as "Barcode Type: 3, Count: 2", and refuses bar
 * widths without values.
 */
#include "tarnkit/labelmaker/model/Barcode1D.h"

#include "tarnkit/support/Exception.h"

namespace tarnkit {

ABarWidths::ABarWidths() { throw UnrecognisedOperation("ABarWidths", "init"); }

std::string ABarcode1D::description() const {
    return "Barcode Type: " + std::to_string(static_cast<unsigned long>(barcodeType_)) +
           ", Count: " + std::to_string(barcodes_.size());
}

}  // namespace tarnkit
