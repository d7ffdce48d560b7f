#pragma once
// Kiv MaxiCode: the symbol writer and the Kiv layouts of the three kinds of message.
//
//   auto msg = std::make_shared<KivMaxicodeMsg>(4, "PRIMARY", "REST");
//   KivMaxicodeBarcode symbol(std::make_shared<Points>(20, 10), msg);
//   symbol.description();  // "BARCODE\r\nMAXICODE;M4;10;20\r\n*PRIMARY;REST*\r\nSTOP\r\n"

#include <memory>
#include <optional>
#include <string>

#include "tarnkit/labelmaker/model/Maxicode.h"
#include "tarnkit/labelmaker/model/Settings.h"

namespace tarnkit {

// MAXICODE; M<mode>; Z for the zipper pattern; rotation (after the mode, unlike the other
// symbols); SR; SC; the message's data framed. A symbol without a message raises "InvalidArgument".
class KivMaxicodeBarcode : public AMaxicodeBarcode, public virtual IRotation {
public:
    KivMaxicodeBarcode() = default;
    KivMaxicodeBarcode(std::shared_ptr<IPoint> start, std::shared_ptr<IMaxicodeData> data)
        : AMaxicodeBarcode(std::move(start), std::move(data)) {}

    std::string description() const override;

    bool zipperPattern() const { return zipperPattern_; }
    void setZipperPattern(bool v) { zipperPattern_ = v; }
    // A model rotation.
    long rotation() const override { return rotation_; }
    void setRotation(long v) override { rotation_ = v; }

private:
    bool zipperPattern_ = false;
    long rotation_ = 0;
};

// Primary message, ";", remaining message.
class KivMaxicodeMsg : public AMaxicodeMsg {
public:
    using AMaxicodeMsg::AMaxicodeMsg;
    std::string data() const override;
};

// Service class, country code and postal code without separators, ";", remaining message.
class KivMaxicodeMsgStructured : public AMaxicodeMsgStructured {
public:
    using AMaxicodeMsgStructured::AMaxicodeMsgStructured;
    std::string data() const override;
};

// "[)>01", then year, postal code, country code, service class and remaining message without
// separators or control characters.
class KivMaxicodeMsgStructuredOpenSystemStandard : public AMaxicodeMsgStructuredOpenSystemStandard {
public:
    using AMaxicodeMsgStructuredOpenSystemStandard::AMaxicodeMsgStructuredOpenSystemStandard;
    std::string data() const override;
};

}  // namespace tarnkit
