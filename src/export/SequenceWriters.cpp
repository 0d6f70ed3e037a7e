#include "SequenceWriters.h"

#include "ByteSink.h"
#include "FileSink.h"
#include "doc/Frame.h"
#include "framework/CPrompt.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint8_t kImageTypeGray = 3;
constexpr std::uint8_t kImageTypeTrueColor = 2;
// The one byte (colour map first entry, low byte) by which the paint system tells its drawings apart.
constexpr std::uint8_t kDrawingSequenceMark = 0x48;
// Truecolour pixels are expanded this many source bytes at a time, so the buffer stays small.
constexpr std::size_t kExpandChunk = 16384;

bool WritePixels(const Frame& frame, ExportFormat format, ByteSink& sink) {
    const std::uint8_t* pixels = frame.GetPixels();
    const std::size_t count = PixelCount(frame.GetWidth(), frame.GetHeight());
    if (pixels == nullptr) {
        return count == 0;
    }
    if (format != ExportFormat::TrueColorTarga) {
        return sink.Write(pixels, count);
    }
    // Blue, green and red all take the gray value.
    std::vector<std::uint8_t> bgr(3 * std::min(count, kExpandChunk));
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(count - done, kExpandChunk);
        for (std::size_t k = 0; k < n; ++k) {
            bgr[3 * k] = bgr[3 * k + 1] = bgr[3 * k + 2] = pixels[done + k];
        }
        if (!sink.Write(bgr.data(), 3 * n)) {
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

std::string WriteErrorMessage(const std::string& path) {
    return "Error writing file " + path + "!: Disk Full or Write Protected";
}

std::string MakeSequenceFileName(const std::string& folder, const std::string& name, int number,
                                 ExportFormat format) {
    if (format == ExportFormat::DrawingSequence) {
        return folder + name + std::to_string(number) + ".vdw";
    }
    const char* padding = number < 10 ? "000" : number < 100 ? "00" : number < 1000 ? "0" : "";
    return folder + name + padding + std::to_string(number) + ".tga";
}

std::array<std::uint8_t, kSequenceHeaderSize> SequenceHeader(ExportFormat format, int width, int height) {
    std::array<std::uint8_t, kSequenceHeaderSize> header{};
    const bool trueColor = format == ExportFormat::TrueColorTarga;
    header[2] = trueColor ? kImageTypeTrueColor : kImageTypeGray;
    header[3] = format == ExportFormat::DrawingSequence ? kDrawingSequenceMark : 0;
    header[12] = std::uint8_t(width % 256);
    header[13] = std::uint8_t(width / 256);
    header[14] = std::uint8_t(height % 256);
    header[15] = std::uint8_t(height / 256);
    header[16] = trueColor ? 24 : 8;
    return header;
}

bool WriteSequencePicture(const Frame& frame, ExportFormat format, ByteSink& sink) {
    const auto header = SequenceHeader(format, frame.GetWidth(), frame.GetHeight());
    return sink.Write(header.data(), header.size()) && WritePixels(frame, format, sink);
}

bool WriteSequenceFrame(const Frame& frame, ExportFormat format, const std::string& path, CPrompt& prompt) {
    FileSink file(path);
    bool written = file.IsOpen() && WriteSequencePicture(frame, format, file);
    written = file.Close() && written;
    if (!written) {
        prompt.Message(WriteErrorMessage(path));
    }
    return written;
}

bool WriteDrawingSequenceFrame(const Frame& frame, const std::string& path, CPrompt& prompt) {
    return WriteSequenceFrame(frame, ExportFormat::DrawingSequence, path, prompt);
}

bool WriteGrayTargaFrame(const Frame& frame, const std::string& path, CPrompt& prompt) {
    return WriteSequenceFrame(frame, ExportFormat::GrayTarga, path, prompt);
}

bool WriteTrueColorTargaFrame(const Frame& frame, const std::string& path, CPrompt& prompt) {
    return WriteSequenceFrame(frame, ExportFormat::TrueColorTarga, path, prompt);
}
