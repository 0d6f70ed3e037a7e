#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Reads AVI files back with the ffprobe and ffmpeg programs, independently of the writer.

// One stream as ffprobe reports it: codec_type, codec_name, width, height, r_frame_rate, sample_rate,
// channels, nb_read_frames (frames or audio packets counted by reading), TAG:title.
using ProbedStream = std::map<std::string, std::string>;
std::vector<ProbedStream> ProbeStreams(const std::string& path);

// The video decoded into `pixelFormat` (an ffmpeg name such as "bgr24"), all frames, rows top first.
std::vector<std::uint8_t> DecodeVideo(const std::string& path, const std::string& pixelFormat);
// The audio decoded as unsigned 8-bit samples.
std::vector<std::uint8_t> DecodeAudio(const std::string& path);
// For each video packet in order, whether it is a key frame.
std::vector<bool> VideoKeyFrames(const std::string& path);

// Standard output of a shell command.
std::string RunCommand(const std::string& command);
