/*
 * Models a MaxiCode symbol and its message as separate objects, so that the symbol depends only on
 * IMaxicodeData. A caller fills one of the message classes and gives it to an AMaxicodeBarcode by
 * shared pointer; rendering code can then ask that message for its mode and text. The text is put
 * together from the fields at each call, so a field changed later shows in the next call, even
 * when a symbol already holds the message. Setters don't check lengths, characters or modes.
 */
#pragma once
// MaxiCode symbols of the language-neutral model and the three kinds of MaxiCode message.

#include <memory>
#include <optional>
#include <string>

#include "tarnkit/labelmaker/model/LabelObject.h"
#include "tarnkit/labelmaker/model/Settings.h"

namespace tarnkit {

// Mode and text are independent in the message classes below: setMode reformats nothing and data()
// doesn't look at the mode. The caller has to pick the class that suits the mode.
class IMaxicodeData {
public:
    virtual ~IMaxicodeData() = default;
    // ISO/IEC 16023 mode: 2 and 3 carry a structured carrier message, 4 is the default.
    virtual long mode() const = 0;
    virtual void setMode(long mode) = 0;
    // The message text the symbol encodes.
    virtual std::string data() const = 0;
};

// Suits text the caller has already laid out, since AMaxicodeMsg adds no separator or terminator
// between or after the two parts.
class IMaxicodeMsg : public virtual IMaxicodeData {
public:
    virtual std::string primaryMsg() const = 0;
    virtual void setPrimaryMsg(std::string text) = 0;
    virtual std::string remainingMsg() const = 0;
    virtual void setRemainingMsg(std::string text) = 0;
};

// Fields are given bare, because data() inserts the control characters. A GS inside a field would
// read as one more separator and shift the fields after it.
class IMaxicodeMsgStructured : public virtual IMaxicodeData {
public:
    virtual std::string postalCode() const = 0;
    virtual void setPostalCode(std::string text) = 0;
    virtual std::string countryCode() const = 0;
    virtual void setCountryCode(std::string text) = 0;
    virtual std::string serviceClass() const = 0;
    virtual void setServiceClass(std::string text) = 0;
    virtual std::string remainingMsg() const = 0;
    virtual void setRemainingMsg(std::string text) = 0;
};

// Repeats the accessors of IMaxicodeMsgStructured without deriving from it. A dynamic cast from
// AMaxicodeMsgStructuredOpenSystemStandard to that interface gives null, so code handling both
// kinds must test for each.
class IMaxicodeMsgStructuredOpenSystemStandard : public virtual IMaxicodeData {
public:
    virtual std::string postalCode() const = 0;
    virtual void setPostalCode(std::string text) = 0;
    virtual std::string countryCode() const = 0;
    virtual void setCountryCode(std::string text) = 0;
    virtual std::string serviceClass() const = 0;
    virtual void setServiceClass(std::string text) = 0;
    virtual std::string year() const = 0;
    virtual void setYear(std::string text) = 0;
    virtual std::string remainingMsg() const = 0;
    virtual void setRemainingMsg(std::string text) = 0;
};

class IMaxicodeBarcode : public virtual IStartPoint, public virtual IPositionRuler, public virtual ILabelObject {
public:
    // Returns the message object, not its text; the text is data()->data(), after a check for
    // null.
    virtual std::shared_ptr<IMaxicodeData> data() const = 0;
    virtual void setData(std::shared_ptr<IMaxicodeData> data) = 0;
};

class AMaxicodeBarcode : public virtual IMaxicodeBarcode {
public:
    // Leaves message, ruler and start all null, so set at least the message and start before
    // anything reads through them.
    AMaxicodeBarcode() = default;
    // The ruler stays absent: writers fall back on Defaults' ruler.
    AMaxicodeBarcode(std::shared_ptr<IPoint> start, std::shared_ptr<IMaxicodeData> data)
        : data_(std::move(data)), start_(std::move(start)) {}

    // "" here; writers override it.
    std::string description() const override { return ""; }

    std::shared_ptr<IMaxicodeData> data() const override { return data_; }
    void setData(std::shared_ptr<IMaxicodeData> data) override { data_ = std::move(data); }
    std::shared_ptr<IRuler> ruler() const override { return ruler_; }
    void setRuler(std::shared_ptr<IRuler> ruler) override { ruler_ = std::move(ruler); }
    std::shared_ptr<IPoint> start() const override { return start_; }
    void setStart(std::shared_ptr<IPoint> start) override { start_ = std::move(start); }

private:
    // Shared with the caller: one message may serve several symbols, and editing it changes the
    // text of all of them.
    std::shared_ptr<IMaxicodeData> data_;
    std::shared_ptr<IRuler> ruler_;
    std::shared_ptr<IPoint> start_;
};

class AMaxicodeMsg : public virtual IMaxicodeMsg {
public:
    AMaxicodeMsg() : AMaxicodeMsg(4, "", "") {}
    // The split between the parts is not kept in the text: "AB" with "CD" and "A" with "BCD" both
    // give "ABCD".
    AMaxicodeMsg(long mode, std::string primaryMsg, std::string remainingMsg)
        : mode_(mode), primaryMsg_(std::move(primaryMsg)), remainingMsg_(std::move(remainingMsg)) {}

    // The primary message directly followed by the remaining message.
    std::string data() const override { return primaryMsg_ + remainingMsg_; }

    long mode() const override { return mode_; }
    void setMode(long mode) override { mode_ = mode; }
    std::string primaryMsg() const override { return primaryMsg_; }
    void setPrimaryMsg(std::string text) override { primaryMsg_ = std::move(text); }
    std::string remainingMsg() const override { return remainingMsg_; }
    void setRemainingMsg(std::string text) override { remainingMsg_ = std::move(text); }

private:
    // Has no initializer, so each constructor must set it; the default one does so by delegating
    // with mode 4.
    long mode_;
    std::string primaryMsg_;
    std::string remainingMsg_;
};

class AMaxicodeMsgStructured : public virtual IMaxicodeMsgStructured {
public:
    // Even with every field empty, data() returns separators and a terminator, so an empty text
    // can't serve as a sign that nothing was filled in.
    AMaxicodeMsgStructured() : AMaxicodeMsgStructured(2, "", "", "", "") {}
    // An absent remaining message is stored as "".
    AMaxicodeMsgStructured(long mode, std::string postalCode, std::string countryCode, std::string serviceClass,
                           std::optional<std::string> remainingMsg)
        : postalCode_(std::move(postalCode)), countryCode_(std::move(countryCode)),
          serviceClass_(std::move(serviceClass)), remainingMsg_(remainingMsg.value_or("")), mode_(mode) {}

    // Postal code, GS, country code, GS, service class, GS, remaining message, EOT.
    std::string data() const override;

    long mode() const override { return mode_; }
    // Switching between modes 2 and 3 leaves the postal code exactly as stored; the caller must
    // supply one in the form the new mode needs.
    void setMode(long mode) override { mode_ = mode; }
    std::string postalCode() const override { return postalCode_; }
    void setPostalCode(std::string text) override { postalCode_ = std::move(text); }
    std::string countryCode() const override { return countryCode_; }
    void setCountryCode(std::string text) override { countryCode_ = std::move(text); }
    std::string serviceClass() const override { return serviceClass_; }
    void setServiceClass(std::string text) override { serviceClass_ = std::move(text); }
    std::string remainingMsg() const override { return remainingMsg_; }
    // Takes no absent value, unlike the constructor; pass "" to clear the message.
    void setRemainingMsg(std::string text) override { remainingMsg_ = std::move(text); }

private:
    std::string postalCode_;
    std::string countryCode_;
    std::string serviceClass_;
    std::string remainingMsg_;
    long mode_;
};

// data() writes the envelope's header and closing characters itself, so a remaining message that
// already contains them would end up with them twice.
class AMaxicodeMsgStructuredOpenSystemStandard : public virtual IMaxicodeMsgStructuredOpenSystemStandard {
public:
    AMaxicodeMsgStructuredOpenSystemStandard() : AMaxicodeMsgStructuredOpenSystemStandard(2, "", "", "", "", "") {}
    // The five texts share one type, so swapped arguments still compile. Year comes before postal
    // code, matching the order in the message: "96" and "12345" appear as "96" GS "12345".
    AMaxicodeMsgStructuredOpenSystemStandard(long mode, std::string year, std::string postalCode,
                                             std::string countryCode, std::string serviceClass,
                                             std::string remainingMsg)
        : postalCode_(std::move(postalCode)), countryCode_(std::move(countryCode)),
          serviceClass_(std::move(serviceClass)), year_(std::move(year)), remainingMsg_(std::move(remainingMsg)),
          mode_(mode) {}

    // The ISO/IEC 15434 envelope around format "01": "[)>" RS "01" GS year GS postal code GS
    // country code GS service class GS remaining message RS EOT.
    std::string data() const override;

    long mode() const override { return mode_; }
    void setMode(long mode) override { mode_ = mode; }
    std::string postalCode() const override { return postalCode_; }
    void setPostalCode(std::string text) override { postalCode_ = std::move(text); }
    std::string countryCode() const override { return countryCode_; }
    void setCountryCode(std::string text) override { countryCode_ = std::move(text); }
    std::string serviceClass() const override { return serviceClass_; }
    void setServiceClass(std::string text) override { serviceClass_ = std::move(text); }
    std::string year() const override { return year_; }
    // The year is written as given and never shortened: "1996" puts four characters into the
    // message, "96" two.
    void setYear(std::string text) override { year_ = std::move(text); }
    std::string remainingMsg() const override { return remainingMsg_; }
    void setRemainingMsg(std::string text) override { remainingMsg_ = std::move(text); }

private:
    std::string postalCode_;
    std::string countryCode_;
    std::string serviceClass_;
    std::string year_;
    std::string remainingMsg_;
    // Has no initializer here either; a constructor added later must set it or delegate to one
    // that does.
    long mode_;
};

}  // namespace tarnkit
