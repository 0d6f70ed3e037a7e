#pragma once

#include <cstddef>
#include <cstdint>

class CArchive;

// Longest run written: one short of 0x7FFFFFFF, so that a count never reaches the largest int32.
constexpr std::uint32_t kMaxRunLength = 0x7FFFFFFE;

// Writes `size` bytes as runs of (value, count): at least one run, never a run of 0, and two
// neighbouring runs of one value only when the first is full (`maxRun` long).
void WriteRuns(CArchive& ar, const std::uint8_t* pixels, std::size_t size, std::uint32_t maxRun = kMaxRunLength);

// Reads runs until exactly `size` bytes are filled; runs of count 0 are skipped. False when the data
// ends first or a run would pass the end of the buffer.
bool ReadRuns(CArchive& ar, std::uint8_t* pixels, std::size_t size);
