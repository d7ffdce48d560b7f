#pragma once
// What a printer reports about one setting: type, permission, value, range, step, options.

#include <optional>
#include <string>
#include <vector>

#include "tarnkit/support/Json.h"

namespace tarnkit {

class Setting {
public:
    using Text = std::optional<std::string>;
    using TextList = std::optional<std::vector<std::string>>;

    Setting() = default;

    // Filled from a properties object: "Type", "Perm", "Value" (texts as they stand, numbers as
    // decimal text, missing or null gives null), "Inc" (a number, or a text's leading decimal
    // number; otherwise 0.0), "Options" (array elements as texts; missing gives null), "Min"
    // and "Max" read like "Inc" but only when present.
    static Setting fromProperties(const Json& properties);

    const Text& type() const { return type_; }
    void setType(Text type) { type_ = std::move(type); }
    const Text& permission() const { return permission_; }
    void setPermission(Text permission) { permission_ = std::move(permission); }
    const Text& value() const { return value_; }
    void setValue(Text value) { value_ = std::move(value); }
    double minimum() const { return minimum_; }
    void setMinimum(double minimum) { minimum_ = minimum; }
    double maximum() const { return maximum_; }
    void setMaximum(double maximum) { maximum_ = maximum; }
    double increment() const { return increment_; }
    void setIncrement(double increment) { increment_ = increment; }
    // A null list behaves as an empty one.
    const TextList& options() const { return options_; }
    void setOptions(TextList options) { options_ = std::move(options); }

    // The texts joined by the delimiter; "" for an empty list.
    static std::string joinWithArray(const std::vector<std::string>& texts, char delimiter);
    // "Value= %@, Type= %@, Permission= %@, Options= %@, Minimum= %.2f, Maximum= %.2f,
    // Increment= %.2f"; options joined by "," or "None"; a null text prints as "(null)".
    std::string toString() const;

private:
    Text type_ = "";
    Text permission_ = "";
    Text value_ = "";
    double minimum_ = 0.0;
    double maximum_ = 0.0;
    double increment_ = 0.0;
    TextList options_ = std::vector<std::string>{};
};

}  // namespace tarnkit
