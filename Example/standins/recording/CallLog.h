// The recording stand-ins write one line per call, with its arguments, to the file named by
// SAMPLE_CALL_LOG, and take their canned behaviour from a few environment variables.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace recording {

inline std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
                out += hex;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

inline std::string quoted(const char* text) { return text ? quoted(std::string_view(text)) : "null"; }

// The shortest text that reads back as the same 32-bit float.
inline std::string number(float value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

inline std::string number(long value) { return std::to_string(value); }
inline std::string number(int value) { return std::to_string(value); }
inline std::string flag(bool value) { return value ? "true" : "false"; }

inline void record(const std::string& line)
{
    static std::mutex mutex;
    const char* path = std::getenv("SAMPLE_CALL_LOG");
    if (!path || !*path) return;
    std::lock_guard<std::mutex> lock(mutex);
    if (FILE* file = std::fopen(path, "a")) {
        std::fputs(line.c_str(), file);
        std::fputc('\n', file);
        std::fclose(file);
    }
}

// The value of an environment variable, "" when unset.
inline std::string setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace recording
