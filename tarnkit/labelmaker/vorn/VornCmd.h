#pragma once
// The Vorn command model: a command word and parameter lines, each line a prefix, parameters
// joined by VORNDelimeterParams, and a suffix. Writers build one command per rendering:
//
//   VornCmd cmd(false, "BOX", "");
//   cmd.clearParameterLines();
//   auto line = cmd.getNewParameterLineWithStartOfLine(VORNLineTerminator, VORNLineTerminator);
//   line->setPrefix("");
//   line->parameters() = {"10", "20", "110", "70", "3"};
//   cmd.description();  // "BOX 10,20,110,70,3\r\n\r\n"
//
// The model checks nothing; data framing is checked by the writers (VornFraming.h).

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnkit {

class IVornParamLine {
public:
    virtual ~IVornParamLine() = default;
    virtual std::string description() const = 0;
    virtual std::optional<std::string> prefix() const = 0;
    virtual void setPrefix(std::optional<std::string> prefix) = 0;
    virtual std::optional<std::string> suffix() const = 0;
    virtual void setSuffix(std::optional<std::string> suffix) = 0;
    virtual std::vector<std::string>& parameters() = 0;
    virtual const std::vector<std::string>& parameters() const = 0;
    virtual void setParameters(std::vector<std::string> parameters) = 0;
};

class AVornParamLine : public IVornParamLine {
public:
    // Prefix and suffix "\r\n", no parameters.
    AVornParamLine();
    // An absent prefix or suffix is left out of the text.
    explicit AVornParamLine(std::optional<std::string> prefix);
    AVornParamLine(std::optional<std::string> prefix, std::optional<std::string> suffix);

    // Prefix, parameters joined by VORNDelimeterParams, suffix.
    std::string getAsString() const;
    std::string description() const override { return getAsString(); }

    // A second list offered to callers; it takes no part in the text.
    std::vector<std::string>& paramLine() { return paramLine_; }
    void setParamLine(std::vector<std::string> list) { paramLine_ = std::move(list); }
    std::vector<std::string>& parameters() override { return parameters_; }
    const std::vector<std::string>& parameters() const override { return parameters_; }
    void setParameters(std::vector<std::string> parameters) override { parameters_ = std::move(parameters); }
    std::optional<std::string> prefix() const override { return prefix_; }
    void setPrefix(std::optional<std::string> prefix) override { prefix_ = std::move(prefix); }
    std::optional<std::string> suffix() const override { return suffix_; }
    void setSuffix(std::optional<std::string> suffix) override { suffix_ = std::move(suffix); }

private:
    std::vector<std::string> paramLine_;
    std::vector<std::string> parameters_;
    std::optional<std::string> prefix_;
    std::optional<std::string> suffix_;
};

class VornParamLine : public AVornParamLine {
public:
    VornParamLine() = default;
    explicit VornParamLine(std::optional<std::string> startOfLine) : AVornParamLine(std::move(startOfLine)) {}
    VornParamLine(std::optional<std::string> startOfLine, std::optional<std::string> endOfLine)
        : AVornParamLine(std::move(startOfLine), std::move(endOfLine)) {}
};

using VornParamLineList = std::vector<std::shared_ptr<IVornParamLine>>;

class IVornCmd {
public:
    virtual ~IVornCmd() = default;
    virtual void clearParameterLines() = 0;
    virtual std::shared_ptr<VornParamLine> getNewParameterLineWithStartOfLine(std::optional<std::string> startOfLine,
                                                                              std::optional<std::string> endOfLine) = 0;
    virtual std::string getAsString() const = 0;
    virtual std::string description() const = 0;
    virtual const std::string& CMD() const = 0;
    virtual void setCMD(std::string cmd) = 0;
    virtual VornParamLineList& parameterLines() = 0;
    virtual const VornParamLineList& parameterLines() const = 0;
    virtual void setParameterLines(VornParamLineList lines) = 0;
};

class AVornCmd : public IVornCmd {
public:
    AVornCmd() = default;
    explicit AVornCmd(std::string cmd) : CMD_(std::move(cmd)) {}
    // Vorn commands have no closing word and no start character: both are ignored.
    AVornCmd(std::string cmd, const std::string& cmdSuffix);
    AVornCmd(bool useSfcc, std::string cmd, const std::string& cmdSuffix);

    void clearParameterLines() override { parameterLines_.clear(); }
    // Appends a new line with the given prefix and suffix and returns it for filling.
    std::shared_ptr<VornParamLine> getNewParameterLineWithStartOfLine(std::optional<std::string> startOfLine,
                                                                      std::optional<std::string> endOfLine) override;
    // CMD, VORNCmdPostChar, every line's text, VORNLineTerminator.
    std::string getAsString() const override;
    std::string description() const override { return getAsString(); }

    const std::string& CMD() const override { return CMD_; }
    void setCMD(std::string cmd) override { CMD_ = std::move(cmd); }
    VornParamLineList& parameterLines() override { return parameterLines_; }
    const VornParamLineList& parameterLines() const override { return parameterLines_; }
    void setParameterLines(VornParamLineList lines) override { parameterLines_ = std::move(lines); }

private:
    VornParamLineList parameterLines_;
    std::string CMD_;
};

class VornCmd : public AVornCmd {
public:
    using AVornCmd::AVornCmd;
};

}  // namespace tarnkit
