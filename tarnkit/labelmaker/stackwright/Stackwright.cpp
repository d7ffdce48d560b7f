#include "tarnkit/labelmaker/stackwright/Stackwright.h"

namespace tarnkit {

std::string Stackwright::versionNumber() { return "Ver. 2.2 - 2020-09-08"; }

void Stackwright::SetEncodingControl(std::int64_t value) { stackwright::checkedSetEncodingControl(s_, value); }
void Stackwright::SetErrorCorrection(std::int64_t value) { stackwright::checkedSetErrorCorrection(s_, value); }
void Stackwright::SetNarrowBarWidth(std::int32_t value) { stackwright::checkedSetNarrowBarWidth(s_, value); }
void Stackwright::SetRowHeight(std::int32_t value) { stackwright::checkedSetRowHeight(s_, value); }
void Stackwright::SetQuietZone(std::int32_t value) { stackwright::checkedSetQuietZone(s_, value); }
void Stackwright::SetDefaultDataColumns(std::int32_t value) {
    stackwright::checkedSetDefaultDataColumns(s_, value);
}
void Stackwright::SetGlobalLabelIDCharacterSet(const std::optional<std::string>& name) {
    stackwright::checkedSetGlobalLabelIDCharacterSet(s_, name, kRules);
}
void Stackwright::SetGlobalLabelIDUserDefined(std::int32_t value) {
    stackwright::checkedSetGlobalLabelIDUserDefined(s_, value);
}
void Stackwright::SetGlobalLabelIDGeneralPurpose(std::int32_t value) {
    stackwright::checkedSetGlobalLabelIDGeneralPurpose(s_, value);
}

void Stackwright::encodeWithStringData(const std::optional<std::string>& text) { stackwright::encodeText(s_, text); }
void Stackwright::encodeWithBinaryData(std::shared_ptr<const Bytes> data) {
    stackwright::encodeBytes(s_, std::move(data));
}

void Stackwright::calculateErrorCorrection(std::vector<std::int32_t>& grid, std::int32_t /*length*/) const {
    stackwright::calculateErrorCorrection(grid, s_.errorCorrectionLevel);
}

}  // namespace tarnkit
