#pragma once

// What Export writes; the values are the indexes of the format buttons of the Export Settings dialog.
enum class ExportFormat : int {
    DrawingSequence = 0, // one .vdw file per frame
    GrayTarga = 1,       // one 8-bit grayscale .tga file per frame
    TrueColorTarga = 2,  // one 24-bit .tga file per frame
    AviVideo = 3,        // one .avi file for the whole animation
    PngSequence = 4,     // one 8-bit grayscale .png file per frame
    Mp4Video = 5,        // one .mp4 file: H.264 video, AAC sound
    WebmVideo = 6,       // one .webm file: VP9 video, Opus sound
    AnimatedGif = 7,     // one .gif file: gray pictures, no sound
};

inline constexpr int kExportFormatCount = 8;

// The formats the paint system described, whose checks and files stay exactly as it had them.
constexpr bool IsDescribedFormat(ExportFormat format) {
    return int(format) >= 0 && format <= ExportFormat::AviVideo;
}
// One numbered file per frame.
constexpr bool IsPictureSequence(ExportFormat format) {
    return format == ExportFormat::DrawingSequence || format == ExportFormat::GrayTarga ||
           format == ExportFormat::TrueColorTarga || format == ExportFormat::PngSequence;
}
// The one-file formats written through the video writer (VideoWriter): MP4, WebM and GIF.
constexpr bool IsEncodedVideo(ExportFormat format) {
    return format == ExportFormat::Mp4Video || format == ExportFormat::WebmVideo ||
           format == ExportFormat::AnimatedGif;
}
// The formats that take the export's own quality and key-frame interval (AVI takes the compressor's).
constexpr bool HasVideoQuality(ExportFormat format) {
    return format == ExportFormat::Mp4Video || format == ExportFormat::WebmVideo;
}
