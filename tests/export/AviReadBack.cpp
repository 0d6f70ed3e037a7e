/*
 * Runs ffprobe and ffmpeg through the shell and turns their standard output into test data.
 * RunCommand collects a command's output bytes. ProbeStreams and VideoKeyFrames split ffprobe's
 * text into lines and fields. DecodeVideo and DecodeAudio hand back ffmpeg's raw decoded bytes
 * unchanged. Each helper that builds a command wraps the path in single quotes first.
 */
#include "AviReadBack.h"

#include <cstdio>
#include <sstream>

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // When the pipe cannot be opened an empty string comes back, so a failed start looks the same
    // as a command that printed nothing.
    if (!pipe) {
        return out;
    }
    char buffer[65536];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    // The exit status that pclose returns is not looked at; only what the command printed counts.
    pclose(pipe);
    return out;
}

namespace {

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::vector<std::uint8_t> AsBytes(const std::string& s) {
    return {s.begin(), s.end()};
}

} // namespace

std::vector<ProbedStream> ProbeStreams(const std::string& path) {
    const std::string out = RunCommand(
        "ffprobe -v error -count_frames -show_entries "
        "stream=codec_type,codec_name,width,height,r_frame_rate,sample_rate,channels,nb_read_frames"
        ":stream_tags=title -of compact=p=0 " +
        Quoted(path));
    std::vector<ProbedStream> streams;
    std::istringstream lines(out);
    std::string line;
    // Each output line is one stream, and with compact=p=0 its fields are key=value pairs split on
    // '|'. For example "codec_type=video|width=36" gives two map entries. A field without '=' is
    // dropped, and only the first '=' splits, so a value may itself hold '='.
    while (std::getline(lines, line)) {
        ProbedStream stream;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '|')) {
            const auto eq = field.find('=');
            if (eq != std::string::npos) {
                stream[field.substr(0, eq)] = field.substr(eq + 1);
            }
        }
        streams.push_back(stream);
    }
    return streams;
}

std::vector<std::uint8_t> DecodeVideo(const std::string& path, const std::string& pixelFormat) {
    return AsBytes(RunCommand("ffmpeg -v error -i " + Quoted(path) + " -map 0:v -f rawvideo -pix_fmt " +
                              pixelFormat + " -"));
}

std::vector<std::uint8_t> DecodeAudio(const std::string& path) {
    return AsBytes(RunCommand("ffmpeg -v error -i " + Quoted(path) + " -map 0:a -f u8 -"));
}

std::vector<bool> VideoKeyFrames(const std::string& path) {
    const std::string out = RunCommand(
        "ffprobe -v error -select_streams v -show_entries packet=flags -of csv=p=0 " + Quoted(path));
    std::vector<bool> keys;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // A flags line that contains a K anywhere counts as a key frame.
        keys.push_back(line.find('K') != std::string::npos);
    }
    return keys;
}
