/*
 * Covers the text forms that name a TCP or USB printer, and the number parsing used for ports.
 * Building a descriptor pads short fields, whereas normalising one rewrites what the user typed
 * and pads nothing. USB validation also works on two optionals owned by the caller, so its result
 * can depend on earlier calls.
 */
#include <gtest/gtest.h>

#include "tarnkit/connections/link/Descriptors.h"

namespace tarnkit {
namespace {

// Padding goes on the left up to four characters, and longer texts are not cut.
TEST(TcpDescriptor, PadsShortTextsToFourCharacters) {
    EXPECT_EQ(tcpDescriptor("10.0.0.1", "91"), "TCP:10.0.0.1:  91");
    EXPECT_EQ(tcpDescriptor("abc", "9100"), "TCP: abc:9100");
    EXPECT_EQ(tcpDescriptor("host", "3007"), "TCP:host:3007");
    EXPECT_EQ(tcpDescriptor("", ""), "TCP:    :    ");
}

TEST(TcpDescriptor, NormalisesEveryAcceptedForm) {
    struct Case {
        const char* text;
        // Chooses the port when the text has none: 1 gives 3007, 2 gives 3002, and 0 or 7 gives
        // 9100. A port in the text wins, read as a leading integer, so "abc" becomes 0 and " 77x"
        // becomes 77. With three fields the first is replaced by TCP, and four fields, as in
        // "fe80::1:2", give an empty result.
        long portType;
        const char* expected;
    };
    const Case cases[] = {
        {"10.0.0.5", 0, "TCP:10.0.0.5:9100"},
        {"10.0.0.5", 1, "TCP:10.0.0.5:3007"},
        {"10.0.0.5", 2, "TCP:10.0.0.5:3002"},
        {"10.0.0.5", 7, "TCP:10.0.0.5:9100"},
        {"10.0.0.5:1234", 1, "TCP:10.0.0.5:1234"},
        {"10.0.0.5:abc", 0, "TCP:10.0.0.5:0"},
        {"10.0.0.5: 77x", 0, "TCP:10.0.0.5:77"},
        {"10.0.0.5:-5", 0, "TCP:10.0.0.5:-5"},
        {"TCP:host:9100", 2, "TCP:host:9100"},
        {"whatever: abc:  91", 0, "TCP: abc:91"},
        {"fe80::1:2", 0, ""},
        {"a:b:c:d", 0, ""},
        {"", 0, "TCP::9100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalizeTcpDescriptor(c.text, c.portType), c.expected) << c.text;
    }
}

TEST(UsbDescriptor, PadsIdentifiers) {
    EXPECT_EQ(usbDescriptor("1234", "56"), "USB:V_ID:1234; P_ID:  56");
    EXPECT_EQ(usbDescriptor("12345", "6"), "USB:V_ID:12345; P_ID:   6");
}

TEST(UsbDescriptor, ValidatesAndKeepsIdentifiersBetweenCalls) {
    // Both optionals are passed to each call below, which is how the product 56 survives into the
    // last one.
    std::optional<std::string> vendor;
    std::optional<std::string> product;

    auto record = validateUsbDescriptor("USB", vendor, product);
    EXPECT_TRUE(record.isValid);
    EXPECT_TRUE(record.vendorIds.empty());
    EXPECT_TRUE(record.productIds.empty());

    record = validateUsbDescriptor("USB:V_ID:  1234; P_ID:  56", vendor, product);
    ASSERT_TRUE(record.isValid);
    EXPECT_EQ(record.vendorIds, std::vector<std::string>{"1234"});
    EXPECT_EQ(record.productIds, std::vector<std::string>{"56"});

    // A text with only V_ID still reports the product identifier stored earlier.
    record = validateUsbDescriptor("USB: V_ID :\t99 ", vendor, product);
    ASSERT_TRUE(record.isValid);
    EXPECT_EQ(record.vendorIds, std::vector<std::string>{"99"});
    EXPECT_EQ(record.productIds, std::vector<std::string>{"56"});
}

TEST(UsbDescriptor, RejectsMalformedTexts) {
    const std::optional<std::string> texts[] = {
        std::nullopt, "", "usb:V_ID:1", "USB:V_ID:1;", "USB:v_id:1", "USB:V_ID:1:2",
        "USB:X_ID:1", "TCP:V_ID:1", "USB;V_ID",
    };
    for (const auto& text : texts) {
        // Fresh optionals for each text, so that an identifier stored for one cannot show up in
        // the lists of the next.
        std::optional<std::string> vendor;
        std::optional<std::string> product;
        auto record = validateUsbDescriptor(text, vendor, product);
        EXPECT_FALSE(record.isValid) << text.value_or("<null>");
        EXPECT_TRUE(record.vendorIds.empty());
        EXPECT_TRUE(record.productIds.empty());
    }
}

TEST(UsbDescriptor, OnlyVendorGivesEmptyProductList) {
    std::optional<std::string> vendor;
    std::optional<std::string> product;
    auto record = validateUsbDescriptor("USB:V_ID:7", vendor, product);
    EXPECT_TRUE(record.isValid);
    EXPECT_EQ(record.vendorIds, std::vector<std::string>{"7"});
    // Nothing was stored for the product before, so the list stays empty instead of holding an
    // empty string.
    EXPECT_TRUE(record.productIds.empty());
}

TEST(LeadingInteger, ReadsTheLeadingDecimalNumber) {
    EXPECT_EQ(leadingInteger("  42abc"), 42);
    EXPECT_EQ(leadingInteger("-17"), -17);
    EXPECT_EQ(leadingInteger("+8"), 8);
    EXPECT_EQ(leadingInteger("x1"), 0);
    EXPECT_EQ(leadingInteger(""), 0);
    // Numbers out of range stop at the limits of long instead of wrapping.
    EXPECT_EQ(leadingInteger("99999999999999999999999"), LONG_MAX);
    EXPECT_EQ(leadingInteger("-99999999999999999999999"), LONG_MIN);
}

}  // namespace
}  // namespace tarnkit
