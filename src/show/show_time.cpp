// Moments of the show as a person names them and as the frames of a clock meet them.
#include "show/show_time.h"

#include <cctype>
#include <cstdint>

namespace show {

namespace {

constexpr int64_t kLargestTicks = INT32_MAX;

// Whole digits, at least one, no sign; false when too large to count.
bool ParseDigits(const std::string& text, int64_t& value) {
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
        if (value > kLargestTicks) return false;
    }
    return true;
}

// "SS" or "SS.f" or "SS.ff" into hundredths.
bool ParseSeconds(const std::string& text, int64_t& hundredths) {
    size_t dot = text.find('.');
    int64_t whole = 0;
    if (!ParseDigits(text.substr(0, dot), whole)) return false;
    int64_t fraction = 0;
    if (dot != std::string::npos) {
        std::string digits = text.substr(dot + 1);
        if (digits.size() > 2 || !ParseDigits(digits, fraction)) return false;
        if (digits.size() == 1) fraction *= 10;
    }
    hundredths = whole * kTicksPerSecond + fraction;
    return hundredths <= kLargestTicks;
}

}  // namespace

bool ParseShowTime(const std::string& text, int32_t& ticks, std::string& problem) {
    problem = "a time is seconds or m:ss (for example 76, 75.98 or 1:16), not \"" + text + "\"";
    size_t colon = text.find(':');
    int64_t total = 0;
    if (colon == std::string::npos) {
        if (!ParseSeconds(text, total)) return false;
    } else {
        int64_t minutes = 0, seconds = 0;
        std::string secondsText = text.substr(colon + 1);
        // Two digits of seconds, below 60, after the colon.
        if (secondsText.size() < 2 || secondsText.find('.') != (secondsText.size() > 2 ? 2 : std::string::npos))
            return false;
        if (!ParseDigits(text.substr(0, colon), minutes) || !ParseSeconds(secondsText, seconds)) return false;
        if (seconds >= 60 * kTicksPerSecond) return false;
        total = minutes * 60 * kTicksPerSecond + seconds;
        if (total > kLargestTicks) return false;
    }
    ticks = int32_t(total);
    problem.clear();
    return true;
}

}  // namespace show
