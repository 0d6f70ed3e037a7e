#pragma once

#include "ExportFormat.h"

#include <array>
#include <cstdint>
#include <string>

class ByteSink;
class CPrompt;
class Frame;

// The picture-sequence formats: one file per frame, an 18-byte Targa header followed by the frame's
// rows bottom row first. The drawing sequence is the grayscale Targa file with byte 3 set to 0x48. The
// PNG sequence holds 8-bit grayscale PNG files, lossless.

inline constexpr std::size_t kSequenceHeaderSize = 18;
// "Error writing file %s!: Disk Full or Write Protected"
std::string WriteErrorMessage(const std::string& path);

// The full name of picture `number` of a sequence: folder + name + number + extension, the Targa and PNG
// numbers padded with zeros to four digits. `folder` ends with "/". Not for the one-file formats.
std::string MakeSequenceFileName(const std::string& folder, const std::string& name, int number,
                                 ExportFormat format);

// The 18 header bytes of a picture of the given size in one of the three Targa sequence formats.
std::array<std::uint8_t, kSequenceHeaderSize> SequenceHeader(ExportFormat format, int width, int height);

// Writes one frame as a whole file of the given sequence format into `sink`; false at the first
// write the sink refuses (or, for PNG, when the picture could not be encoded).
bool WriteSequencePicture(const Frame& frame, ExportFormat format, ByteSink& sink);

// Write one frame to the file `path`, created or truncated. A failure is told to the user through
// `prompt` with WriteErrorMessage and the result is false; what was written stays on disk.
bool WriteDrawingSequenceFrame(const Frame& frame, const std::string& path, CPrompt& prompt);
bool WriteGrayTargaFrame(const Frame& frame, const std::string& path, CPrompt& prompt);
bool WriteTrueColorTargaFrame(const Frame& frame, const std::string& path, CPrompt& prompt);
// The writer of the format, for a caller that picks it at run time.
bool WriteSequenceFrame(const Frame& frame, ExportFormat format, const std::string& path, CPrompt& prompt);

// How writing a frame as a file that must be new went.
enum class NewFileResult {
    NotMade, // a file of that name exists, or none could be made: nothing was touched
    Written, // made and written whole
    Failed,  // made, but not written whole; what was written stays on disk
};
// Writes one frame as WriteSequenceFrame does, but only to a file it makes anew, and tells nobody.
NewFileResult WriteNewSequenceFrame(const Frame& frame, ExportFormat format, const std::string& path);
