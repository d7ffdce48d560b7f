/*
 * Builds command text by plain concatenation, from the parameter lines up to the whole command.
 * Nothing is cached or escaped, so a change to a line shows in the next getAsString.
 */
#include "tarnkit/labelmaker/kiv/KivCmd.h"

#include "tarnkit/labelmaker/kiv/KivConstants.h"

namespace tarnkit {

AKivParamLine::AKivParamLine() : prefix_(KIVLineTerminator), suffix_(KIVLineTerminator) {}

AKivParamLine::AKivParamLine(std::optional<std::string> prefix) : AKivParamLine() {
    prefix_ = std::move(prefix);
}

AKivParamLine::AKivParamLine(std::optional<std::string> prefix, std::optional<std::string> suffix)
    : prefix_(std::move(prefix)), suffix_(std::move(suffix)) {}

std::string AKivParamLine::getAsString() const {
    std::string out = prefix_.value_or("");
    // The separator goes only between parameters, and an empty one keeps its place: {"3", "", "5"}
    // gives "3;;5".
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (i > 0) out += KIVDelimeterParams;
        out += parameters_[i];
    }
    out += suffix_.value_or("");
    return out;
}

std::shared_ptr<KivParamLine> AKivCmd::getNewParameterLineWithStartOfLine(std::optional<std::string> startOfLine,
                                                                          std::optional<std::string> endOfLine) {
    auto line = std::make_shared<KivParamLine>(std::move(startOfLine), std::move(endOfLine));
    // The command and the caller share this line, so parameters filled in after the return still
    // reach the text.
    parameterLines_.push_back(line);
    return line;
}

std::string AKivCmd::getAsString() const {
    std::string out;
    if (useSfcc_) out += KIVDelimeterSFCC;
    out += CMD_;
    for (const auto& line : parameterLines_) {
        if (line) out += line->description();
    }
    if (!cmdSuffix_.empty()) {
        out += cmdSuffix_;
        out += KIVLineTerminator;
    }
    return out;
}

}  // namespace tarnkit
