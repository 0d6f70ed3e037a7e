#pragma once

#include <cstdint>
#include <string>

// Dialog data exchange: reading numbers typed into edits and checking their range, with the
// framework's validation messages.
namespace ddx {

inline constexpr const char* kEnterInteger = "Please enter an integer.";
inline constexpr const char* kEnterPositiveInteger = "Please enter a positive integer.";

// Reads an optionally signed decimal integer, spaces around it allowed. False for anything else,
// including a number outside the int range.
bool ParseInt(const std::string& text, int& value);
// Reads an unsigned decimal integer; a minus sign is refused.
bool ParseUInt(const std::string& text, std::uint32_t& value);
// "Please enter an integer between 1 and 10000."
std::string RangeMessage(long long low, long long high);
// "Please enter no more than 25 characters."
std::string MaxCharsMessage(int count);

} // namespace ddx
