/*
 * Writes a MaxiCode symbol by combining mode, options and start position with the text of its
 * message. The message classes differ only in how data() joins their parts, and the symbol calls
 * it through the common interface.
 */
#include "tarnkit/labelmaker/kiv/KivMaxicode.h"

#include "tarnkit/labelmaker/kiv/KivSymbol.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {

std::string KivMaxicodeBarcode::description() const {
    const auto message = data();
    if (!message) throw Exception("InvalidArgument", "A MaxiCode symbol needs a message.");
    std::vector<std::string> p = {"MAXICODE", "M" + formatInt(message->mode())};
    if (zipperPattern_) p.push_back("Z");
    // An empty rotation word is left out, since pushing it would produce an empty parameter.
    std::string rotation = kivsymbol::rotationWord(rotation_);
    if (!rotation.empty()) p.push_back(std::move(rotation));
    kivsymbol::appendStart(p, start(), ruler());
    return kivsymbol::text(std::move(p), message->data());
}

std::string KivMaxicodeMsg::data() const { return primaryMsg() + ";" + remainingMsg(); }

// Service class "001", country "840", postal code "12345" and remaining "REST" give
// "00184012345;REST".
std::string KivMaxicodeMsgStructured::data() const {
    return serviceClass() + countryCode() + postalCode() + ";" + remainingMsg();
}

std::string KivMaxicodeMsgStructuredOpenSystemStandard::data() const {
    return "[)>01" + year() + postalCode() + countryCode() + serviceClass() + remainingMsg();
}

}  // namespace tarnkit
