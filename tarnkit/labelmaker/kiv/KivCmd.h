#pragma once
// The Kiv command model: a command word, parameter lines and an optional closing word. Each line
// is a prefix, parameters joined by KIVDelimeterParams, and a suffix. Writers build one command
// per rendering:
//
//   KivCmd cmd(false, "HORZ\r\n", "STOP");
//   auto line = cmd.getNewParameterLineWithStartOfLine("", KIVLineTerminator);
//   line->parameters() = {"3", "10", "20", "200"};
//   cmd.description();  // "HORZ\r\n3;10;20;200\r\nSTOP\r\n"
//
// With useSfcc set the text starts with KIVDelimeterSFCC ("~"). The model checks nothing; free
// data is framed by the writers with a character absent from it (KivFraming.h).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarnkit/labelmaker/model/LabelObject.h"

namespace tarnkit {

class IKivParamLine {
public:
    virtual ~IKivParamLine() = default;
    virtual std::string description() const = 0;
    virtual std::optional<std::string> prefix() const = 0;
    virtual void setPrefix(std::optional<std::string> prefix) = 0;
    virtual std::optional<std::string> suffix() const = 0;
    virtual void setSuffix(std::optional<std::string> suffix) = 0;
    virtual std::vector<std::string>& parameters() = 0;
    virtual const std::vector<std::string>& parameters() const = 0;
    virtual void setParameters(std::vector<std::string> parameters) = 0;
};

class AKivParamLine : public IKivParamLine {
public:
    // Prefix and suffix "\r\n", no parameters.
    AKivParamLine();
    // An absent prefix or suffix is left out of the text.
    explicit AKivParamLine(std::optional<std::string> prefix);
    AKivParamLine(std::optional<std::string> prefix, std::optional<std::string> suffix);

    // Prefix, parameters joined by ";", suffix.
    std::string getAsString() const;
    std::string description() const override { return getAsString(); }

    std::vector<std::string>& parameters() override { return parameters_; }
    const std::vector<std::string>& parameters() const override { return parameters_; }
    void setParameters(std::vector<std::string> parameters) override { parameters_ = std::move(parameters); }
    std::optional<std::string> prefix() const override { return prefix_; }
    void setPrefix(std::optional<std::string> prefix) override { prefix_ = std::move(prefix); }
    std::optional<std::string> suffix() const override { return suffix_; }
    void setSuffix(std::optional<std::string> suffix) override { suffix_ = std::move(suffix); }

private:
    std::optional<std::string> prefix_;
    std::optional<std::string> suffix_;
    std::vector<std::string> parameters_;
};

class KivParamLine : public AKivParamLine {
public:
    KivParamLine() = default;
    explicit KivParamLine(std::optional<std::string> startOfLine) : AKivParamLine(std::move(startOfLine)) {}
    KivParamLine(std::optional<std::string> startOfLine, std::optional<std::string> endOfLine)
        : AKivParamLine(std::move(startOfLine), std::move(endOfLine)) {}
};

using KivParamLineList = std::vector<std::shared_ptr<IKivParamLine>>;

class IKivCmd : public virtual ILabelObject {
public:
    virtual void clearParameterLines() = 0;
    virtual std::shared_ptr<KivParamLine> getNewParameterLineWithStartOfLine(std::optional<std::string> startOfLine,
                                                                             std::optional<std::string> endOfLine) = 0;
    virtual std::string getAsString() const = 0;
    virtual bool useSfcc() const = 0;
    virtual void setUseSfcc(bool useSfcc) = 0;
    virtual const std::string& CMD() const = 0;
    virtual void setCMD(std::string cmd) = 0;
    virtual const std::string& cmdSuffix() const = 0;
    virtual void setCmdSuffix(std::string cmdSuffix) = 0;
    virtual KivParamLineList& parameterLines() = 0;
    virtual const KivParamLineList& parameterLines() const = 0;
    virtual void setParameterLines(KivParamLineList lines) = 0;
};

class AKivCmd : public IKivCmd {
public:
    // "~" on, no command word, no closing word.
    AKivCmd() = default;
    explicit AKivCmd(std::string cmd) : CMD_(std::move(cmd)) {}
    AKivCmd(std::string cmd, std::string cmdSuffix) : CMD_(std::move(cmd)), cmdSuffix_(std::move(cmdSuffix)) {}
    AKivCmd(bool useSfcc, std::string cmd, std::string cmdSuffix)
        : useSfcc_(useSfcc), CMD_(std::move(cmd)), cmdSuffix_(std::move(cmdSuffix)) {}

    void clearParameterLines() override { parameterLines_.clear(); }
    // Appends a new line with the given prefix and suffix and returns it for filling.
    std::shared_ptr<KivParamLine> getNewParameterLineWithStartOfLine(std::optional<std::string> startOfLine,
                                                                     std::optional<std::string> endOfLine) override;
    // "~" when useSfcc, CMD, every line's text, then cmdSuffix and "\r\n" when cmdSuffix is not empty.
    std::string getAsString() const override;
    std::string description() const override { return getAsString(); }

    bool useSfcc() const override { return useSfcc_; }
    void setUseSfcc(bool useSfcc) override { useSfcc_ = useSfcc; }
    const std::string& CMD() const override { return CMD_; }
    void setCMD(std::string cmd) override { CMD_ = std::move(cmd); }
    const std::string& cmdSuffix() const override { return cmdSuffix_; }
    void setCmdSuffix(std::string cmdSuffix) override { cmdSuffix_ = std::move(cmdSuffix); }
    KivParamLineList& parameterLines() override { return parameterLines_; }
    const KivParamLineList& parameterLines() const override { return parameterLines_; }
    void setParameterLines(KivParamLineList lines) override { parameterLines_ = std::move(lines); }

private:
    bool useSfcc_ = true;
    std::string CMD_;
    std::string cmdSuffix_;
    KivParamLineList parameterLines_;
};

class KivCmd : public AKivCmd {
public:
    using AKivCmd::AKivCmd;
};

}  // namespace tarnkit
