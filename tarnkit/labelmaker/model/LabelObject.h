#pragma once
// What a label holds: objects that render themselves as printer command text.

#include <memory>
#include <string>

namespace tarnkit {

class ILabelObject {
public:
    virtual ~ILabelObject() = default;
    // The object's command text, built anew from its current fields.
    virtual std::string description() const = 0;
};

// A text entry of a label, written as it stands.
class RawText : public ILabelObject {
public:
    explicit RawText(std::string text) : text_(std::move(text)) {}
    std::string description() const override { return text_; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// A label of either printer language.
class IPrintSheet {
public:
    virtual ~IPrintSheet() = default;
    virtual void addObject(std::shared_ptr<ILabelObject> object) = 0;
    virtual void addRawContent(const std::string& content) = 0;
    virtual std::string description() const = 0;
    virtual std::string name() const = 0;
    virtual void setName(const std::string& name) = 0;
};

}  // namespace tarnkit
