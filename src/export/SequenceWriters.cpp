/*
 * Writes single frames as picture files in three Targa variants or as PNG. Targa files are built
 * from SequenceHeader followed by WritePixels, and PNG files come from FFmpeg's encoder.
 * WriteSequencePicture chooses between these for a given sink. The file writers open a FileSink,
 * write the picture through it and close it, and they count a failure at any of these steps.
 * WriteSequenceFrame reports failures to the user, while WriteNewSequenceFrame only returns them
 * and never overwrites an existing file.
 */
#include "SequenceWriters.h"

#include "ByteSink.h"
#include "FileSink.h"
#include "doc/Frame.h"
#include "framework/CPrompt.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Targa image types from the Targa format: 3 is uncompressed grayscale, 2 is uncompressed
// truecolour.
constexpr std::uint8_t kImageTypeGray = 3;
constexpr std::uint8_t kImageTypeTrueColor = 2;
// The one byte (colour map first entry, low byte) by which the paint system tells its drawings apart.
constexpr std::uint8_t kDrawingSequenceMark = 0x48;
// Truecolour pixels are expanded this many source bytes at a time, so the buffer stays small.
constexpr std::size_t kExpandChunk = 16384;

// Gray and drawing Targa files take the frame's bytes exactly as stored. Truecolour widens each
// gray byte to three, one chunk at a time, and stops at the first write the sink refuses.
bool WritePixels(const Frame& frame, ExportFormat format, ByteSink& sink) {
    const std::uint8_t* pixels = frame.GetPixels();
    const std::size_t count = PixelCount(frame.GetWidth(), frame.GetHeight());
    // A frame without pixels counts as written only when it has no pixels to write.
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

// The frame as an 8-bit grayscale PNG file, encoded by FFmpeg's PNG encoder; false when it failed.
bool EncodePng(const Frame& frame, std::vector<std::uint8_t>& png) {
    // A frame without pixels or with a side of zero is not encoded, so no PNG file is written for
    // it.
    const int width = frame.GetWidth();
    const int height = frame.GetHeight();
    const std::uint8_t* pixels = frame.GetPixels();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (codec == nullptr || pixels == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    AVFrame* picture = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool encoded = false;
    if (encoder != nullptr && picture != nullptr && packet != nullptr) {
        encoder->width = width;
        encoder->height = height;
        encoder->pix_fmt = AV_PIX_FMT_GRAY8;
        // Opening the encoder requires a time base; a single picture does not use it.
        encoder->time_base = AVRational{1, 25};
        picture->format = AV_PIX_FMT_GRAY8;
        picture->width = width;
        picture->height = height;
        if (avcodec_open2(encoder, codec, nullptr) >= 0 && av_frame_get_buffer(picture, 0) >= 0) {
            // The frame keeps its rows bottom row first; PNG starts at the top.
            for (int row = 0; row < height; ++row) {
                std::memcpy(picture->data[0] + std::ptrdiff_t(row) * picture->linesize[0],
                            pixels + std::size_t(height - 1 - row) * std::size_t(width), std::size_t(width));
            }
            // The PNG counts only if a packet is received straight after this one frame; otherwise
            // encoded stays false.
            if (avcodec_send_frame(encoder, picture) >= 0 && avcodec_receive_packet(encoder, packet) >= 0) {
                png.assign(packet->data, packet->data + packet->size);
                encoded = true;
            }
        }
    }
    // Runs after every outcome; each free call also accepts a pointer left null by a failed
    // allocation.
    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&encoder);
    return encoded;
}

} // namespace

std::string WriteErrorMessage(const std::string& path) {
    return "Error writing file " + path + "!: Disk Full or Write Protected";
}

std::string MakeSequenceFileName(const std::string& folder, const std::string& name, int number,
                                 ExportFormat format) {
    if (format == ExportFormat::DrawingSequence) {
        // Drawing sequence numbers are not padded: picture 7 of "anim" becomes "anim7.vdw".
        return folder + name + std::to_string(number) + ".vdw";
    }
    // Pads to four digits: 7 gives "0007" and 42 gives "0042", while 12345 gets no padding.
    const char* padding = number < 10 ? "000" : number < 100 ? "00" : number < 1000 ? "0" : "";
    const char* extension = format == ExportFormat::PngSequence ? ".png" : ".tga";
    return folder + name + padding + std::to_string(number) + extension;
}

std::array<std::uint8_t, kSequenceHeaderSize> SequenceHeader(ExportFormat format, int width, int height) {
    std::array<std::uint8_t, kSequenceHeaderSize> header{};
    const bool trueColor = format == ExportFormat::TrueColorTarga;
    // All header bytes not set here stay zero: there is no image ID and no colour map, and the
    // origin is the bottom-left corner, which matches rows stored bottom row first.
    header[2] = trueColor ? kImageTypeTrueColor : kImageTypeGray;
    header[3] = format == ExportFormat::DrawingSequence ? kDrawingSequenceMark : 0;
    // Width and height are stored low byte first: a width of 720 becomes 208 followed by 2.
    header[12] = std::uint8_t(width % 256);
    header[13] = std::uint8_t(width / 256);
    header[14] = std::uint8_t(height % 256);
    header[15] = std::uint8_t(height / 256);
    header[16] = trueColor ? 24 : 8;
    return header;
}

bool WriteSequencePicture(const Frame& frame, ExportFormat format, ByteSink& sink) {
    if (format == ExportFormat::PngSequence) {
        std::vector<std::uint8_t> png;
        // The whole encoded file goes to the sink in one Write.
        return EncodePng(frame, png) && sink.Write(png.data(), png.size());
    }
    const auto header = SequenceHeader(format, frame.GetWidth(), frame.GetHeight());
    // If the sink refuses the header, no pixels are written.
    return sink.Write(header.data(), header.size()) && WritePixels(frame, format, sink);
}

bool WriteSequenceFrame(const Frame& frame, ExportFormat format, const std::string& path, CPrompt& prompt) {
    // Created or truncated; an existing file is overwritten.
    FileSink file(path);
    bool written = file.IsOpen() && WriteSequencePicture(frame, format, file);
    // Close is evaluated first, so the file is closed and flushed even when the picture failed to
    // write.
    written = file.Close() && written;
    if (!written) {
        prompt.Message(WriteErrorMessage(path));
    }
    return written;
}

NewFileResult WriteNewSequenceFrame(const Frame& frame, ExportFormat format, const std::string& path) {
    // Opens only a file that did not exist before; otherwise nothing on disk changes.
    FileSink file(path, FileSink::Mode::NewOnly);
    if (!file.IsOpen()) {
        return NewFileResult::NotMade;
    }
    const bool written = WriteSequencePicture(frame, format, file);
    // Reads as (Close() && written), so the file is always closed before the result is chosen.
    return file.Close() && written ? NewFileResult::Written : NewFileResult::Failed;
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
