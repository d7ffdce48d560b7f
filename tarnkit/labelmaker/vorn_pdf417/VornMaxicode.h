#pragma once
// The Vorn MaxiCode writer and the Vorn forms of the three MaxiCode message kinds.

#include <memory>
#include <optional>
#include <string>

#include "tarnkit/labelmaker/model/Maxicode.h"

namespace tarnkit {

class MaxicodeBarcode : public AMaxicodeBarcode {
public:
    MaxicodeBarcode() = default;
    MaxicodeBarcode(std::shared_ptr<IPoint> start, std::shared_ptr<IMaxicodeData> data)
        : AMaxicodeBarcode(std::move(start), std::move(data)) {}

    // One MAXICODE command. Raises "InvalidPostalCodeException" for a structured message whose
    // postal code does not fit its mode, "UnsupportedFormatException" for an open-system-standard
    // message in mode 2 or 3. Zipper pattern and rotation are logged as unsupported.
    std::string description() const override;

    bool zipperPattern() const { return zipperPattern_; }
    void setZipperPattern(bool on) { zipperPattern_ = on; }
    long rotation() const { return rotation_; }
    void setRotation(long rotation) { rotation_ = rotation; }

private:
    bool zipperPattern_ = false;
    long rotation_ = 0;
};

class MaxicodeMsg : public AMaxicodeMsg {
public:
    MaxicodeMsg() = default;
    MaxicodeMsg(long mode, std::string primaryMsg, std::string remainingMsg)
        : AMaxicodeMsg(mode, std::move(primaryMsg), std::move(remainingMsg)) {}
};

class MaxicodeMsgStructured : public AMaxicodeMsgStructured {
public:
    MaxicodeMsgStructured() = default;
    MaxicodeMsgStructured(long mode, std::string postalCode, std::string countryCode, std::string serviceClass,
                          std::optional<std::string> remainingMsg)
        : AMaxicodeMsgStructured(mode, std::move(postalCode), std::move(countryCode), std::move(serviceClass),
                                 std::move(remainingMsg)) {}

    // The remaining message alone: the other fields are parameters of the command.
    std::string data() const override { return remainingMsg(); }
};

class MaxicodeMsgStructuredOpenSystemStandard : public AMaxicodeMsgStructuredOpenSystemStandard {
public:
    MaxicodeMsgStructuredOpenSystemStandard() = default;
    MaxicodeMsgStructuredOpenSystemStandard(long mode, std::string year, std::string postalCode,
                                            std::string countryCode, std::string serviceClass,
                                            std::string remainingMsg)
        : AMaxicodeMsgStructuredOpenSystemStandard(mode, std::move(year), std::move(postalCode),
                                                   std::move(countryCode), std::move(serviceClass),
                                                   std::move(remainingMsg)) {}

    // "[)>" RS "01" GS year GS postal code GS country code GS service class GS remaining message
    // RS EOT.
    std::string data() const override;
};

}  // namespace tarnkit
