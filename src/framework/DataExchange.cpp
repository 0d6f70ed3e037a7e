/*
 * Parses the integers typed into dialog edits and words the range and length messages; ParseInt
 * and ParseUInt share one digit scanner and differ only in their sign and range checks.
 */
#include "DataExchange.h"

#include <cctype>
#include <limits>

namespace ddx {
namespace {

// Digits with an optional sign, spaces around; the magnitude in `magnitude`, capped past `limit`.
bool ParseDigits(const std::string& text, bool& negative, unsigned long long& magnitude) {
    std::size_t i = 0;
    const auto space = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
    };
    space();
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t first = i;
    magnitude = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Digits past 2^40 are still consumed but no longer added, so the magnitude cannot
        // overflow; a number that large is outside both the int and the uint32 range, so both
        // callers refuse it.
        if (magnitude <= (1ull << 40)) {
            magnitude = magnitude * 10 + unsigned(text[i] - '0');
        }
        ++i;
    }
    // A lone sign or blank text has no digit and is refused.
    if (i == first) {
        return false;
    }
    space();
    // Anything left after the trailing spaces, as in "12a", fails the parse.
    return i == text.size();
}

} // namespace

bool ParseInt(const std::string& text, int& value) {
    bool negative;
    unsigned long long magnitude;
    if (!ParseDigits(text, negative, magnitude)) {
        return false;
    }
    const long long signedValue = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    if (signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max()) {
        return false;
    }
    value = int(signedValue);
    return true;
}

bool ParseUInt(const std::string& text, std::uint32_t& value) {
    bool negative;
    unsigned long long magnitude;
    // The sign is checked, not the value, so "-0" is refused too.
    if (!ParseDigits(text, negative, magnitude) || negative || magnitude > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    value = std::uint32_t(magnitude);
    return true;
}

std::string RangeMessage(long long low, long long high) {
    return "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".";
}

std::string MaxCharsMessage(int count) {
    return "Please enter no more than " + std::to_string(count) + " characters.";
}

} // namespace ddx
