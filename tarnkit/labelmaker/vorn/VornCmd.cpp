/*
 * Builds command text from a word and its parameter lines, afresh on each call. A line handed out
 * by getNewParameterLineWithStartOfLine stays shared with its command, so parameters added
 * afterwards appear in the next rendering.
 */
#include "tarnkit/labelmaker/vorn/VornCmd.h"

#include "tarnkit/labelmaker/vorn/VornConstants.h"

namespace tarnkit {

AVornParamLine::AVornParamLine() : prefix_(VORNLineTerminator), suffix_(VORNLineTerminator) {}

AVornParamLine::AVornParamLine(std::optional<std::string> prefix) : AVornParamLine() {
    prefix_ = std::move(prefix);
}

AVornParamLine::AVornParamLine(std::optional<std::string> prefix, std::optional<std::string> suffix)
    : AVornParamLine(std::move(prefix)) {
    suffix_ = std::move(suffix);
}

std::string AVornParamLine::getAsString() const {
    std::string out = prefix_.value_or("");
    // Read once per line, so a change made by another thread meanwhile cannot mix two separators
    // in it.
    const char delimiter = VORNDelimeterParams;
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (i > 0) out += delimiter;
        out += parameters_[i];
    }
    out += suffix_.value_or("");
    return out;
}

AVornCmd::AVornCmd(std::string cmd, const std::string&) : CMD_(std::move(cmd)) {}

AVornCmd::AVornCmd(bool, std::string cmd, const std::string&) : CMD_(std::move(cmd)) {}

std::shared_ptr<VornParamLine> AVornCmd::getNewParameterLineWithStartOfLine(std::optional<std::string> startOfLine,
                                                                            std::optional<std::string> endOfLine) {
    auto line = std::make_shared<VornParamLine>(std::move(startOfLine), std::move(endOfLine));
    parameterLines_.push_back(line);
    return line;
}

std::string AVornCmd::getAsString() const {
    std::string out = CMD_;
    out += VORNCmdPostChar.load();
    for (const auto& line : parameterLines_) {
        // setParameterLines accepts any list, so null entries are skipped here.
        if (line) out += line->description();
    }
    // Comes on top of each line's own suffix, so a line ending in "\r\n" is followed by an empty
    // one.
    out += VORNLineTerminator;
    return out;
}

}  // namespace tarnkit
