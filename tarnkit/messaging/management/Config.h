#pragma once
// One stored printer configuration and its text, the JSON object that carries it both ways:
//   {"Model": "<model>", "Program Part": "<programFile>", "Number": <number>, "Name": "<name>",
//    "Data": <data>}
// Texts are written as JSON strings (escaped, so no value can add or move a member). "Data" that
// is itself a JSON object or array is written as it stands (it reads back as the same JSON value,
// in compact form); any other data as a JSON string. A configuration that passes writeProblem()
// reads back from its text whole.

#include <cstdint>
#include <optional>
#include <string>

namespace tarnkit {

class Config {
public:
    // Number 0, empty texts.
    Config() { initComm(); }
    // Reads "Model", "Name", "Number", "Program Part" and "Data" from a stored-configuration text.
    // Texts are taken as they stand, other values as their JSON text; "Number" is read by its
    // leading decimal digits (0 when there are none). A text that is not JSON gives the defaults.
    explicit Config(const std::string& cfgContent);

    // Sets the five fields to their starting values.
    void initComm();
    std::string toString() const;
    // Why the configuration cannot be written so that it reads back whole (a text that is not
    // valid UTF-8, data nested too deep), naming the member; nothing when it can.
    std::optional<std::string> writeProblem() const;

    std::int32_t number() const { return number_; }
    long getNumber() const { return number_; }
    void setNumber(std::int32_t value) { number_ = value; }
    const std::string& model() const { return model_; }
    const std::string& getModel() const { return model_; }
    void setModel(std::string value) { model_ = std::move(value); }
    const std::string& name() const { return name_; }
    const std::string& getName() const { return name_; }
    void setName(std::string value) { name_ = std::move(value); }
    const std::string& programFile() const { return programFile_; }
    const std::string& getProgramFile() const { return programFile_; }
    void setProgramFile(std::string value) { programFile_ = std::move(value); }
    const std::string& data() const { return data_; }
    const std::string& getData() const { return data_; }
    void setData(std::string value) { data_ = std::move(value); }

    bool operator==(const Config&) const = default;

private:
    std::int32_t number_ = 0;
    std::string model_;
    std::string name_;
    std::string programFile_;
    std::string data_;
};

// The configuration number of a text: optional blanks and sign, then the leading decimal digits;
// 0 when there are none, saturated at the 32-bit limits.
std::int32_t leadingInt32(const std::string& text);

}  // namespace tarnkit
