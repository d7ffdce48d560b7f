// parseJson and the key lookups on hostile text: a text is accepted only when it is one JSON value
// of valid UTF-8 without NUL bytes within the depth cap, and what it accepts reads back the same;
// the lookups never throw, answer their defaults for a refused text, and agree with the parsed
// value for an accepted one.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "tarnkit/messaging/core/KeyScanner.h"
#include "tarnkit/support/Json.h"
#include "tarnkit/support/Utf8.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace tarnkit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string key = input.ConsumeRandomLengthString(24);
    const std::string text = input.ConsumeRemainingBytesAsString();

    const auto parsed = parseJson(text);
    if (parsed) {
        FUZZ_CHECK(text.find('\0') == std::string::npos);
        FUZZ_CHECK(isValidUtf8(text));
        FUZZ_CHECK(jsonNestingDepth(text) <= kJsonMaxDepth);
        FUZZ_CHECK(parsed->is_object() || parsed->is_array());
        const std::string compact = compactJson(*parsed);
        auto again = parseJson(compact);
        FUZZ_CHECK(again && *again == *parsed);
        FUZZ_CHECK(compactJson(*again) == compact);
    }

    const bool hasKey = KeyScanner::hasKey(key, text);
    const std::string value = KeyScanner::getKeyValue(key, text);
    const auto atPath = KeyScanner::getKeyValueAtPath(key, text);
    const auto pairs = KeyScanner::getKeyValuePairsFromElementList(key, text);
    const bool success = KeyScanner::isCommandSuccessInJson(text);
    KeyScanner::hasKeyAtPath(key, text);
    KeyScanner::getMessageIdFromJson(text);
    KeyScanner::getExpectedMessageIdOnResponseFromJson(text);

    if (!parsed) {
        FUZZ_CHECK(!hasKey && value.empty() && !atPath && pairs.empty() && !success);
        return 0;
    }
    for (const auto& [name, text] : pairs) FUZZ_CHECK(isValidUtf8(name) && isValidUtf8(text));
    if (!parsed->is_object()) return 0;

    const auto member = parsed->find(key);
    FUZZ_CHECK(hasKey == (member != parsed->end()));
    const auto command = parsed->find("Command");
    FUZZ_CHECK(success == (command != parsed->end() && command->is_string() && *command == "Success"));
    // "Content" is read only as an object (below); a "Content" text gives "".
    if (key != "Content" && member != parsed->end() && member->is_string())
        FUZZ_CHECK(value == member->get<std::string>());
    if (key.find('.') == std::string::npos && member != parsed->end() && member->is_string())
        FUZZ_CHECK(atPath == member->get<std::string>());

    // "Content" as text is an object of the same members, which is what configurations read.
    const auto content = parsed->find("Content");
    if (content != parsed->end() && content->is_object()) {
        auto reread = parseJson(KeyScanner::getKeyValue("Content", text));
        FUZZ_CHECK(reread && *reread == *content);
    }
    return 0;
}
