/*
 * Holds the base text's empty output and the size getter that replaces null.
 */
#include "tarnkit/labelmaker/model/Text.h"

namespace tarnkit {

std::string AText::toStringWithPrintPlane(const std::shared_ptr<IPrintPlane>&) const { return ""; }

std::shared_ptr<IFontSize> ATextItem::fontSize() const {
    // Storing the replacement makes later reads return the same object.
    if (!fontSize_) fontSize_ = std::make_shared<FontSize>(0.0f, 0.0f);
    return fontSize_;
}

}  // namespace tarnkit
