// tamblin-cli loads FFmpeg when a command first needs it, not at start: FFmpeg's libraries bring some 130
// others with them, whose loading and relocation take longer than `info` or a Targa export themselves.
// Each FFmpeg function the program calls is defined here, hidden inside the program, and on its first call
// looks up the real one in its library, loaded then. The program is linked with --as-needed, so these
// definitions leave the libraries off its list of what to load; a test checks that the list stays so.
// A function called that is missing here is taken from the library as before, and the test fails.
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// The libraries by the names the headers were made for, so a program built against one major version
// never loads another.
const char* const kAvutil = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
// Like kAvutil, the name is fixed at compile time: AV_STRINGIFY expands the major-version macro
// into a string literal, and adjacent literals join it to the prefix.
const char* const kAvcodec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
const char* const kAvformat = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
const char* const kSwscale = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);
// Each library takes its own major-version macro, since the headers number them separately.
const char* const kSwresample = "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);

// The function `name` of `library`. The libraries are dependencies of the package, so only a broken
// installation lacks one; the program then says which and stops.
void* Resolve(const char* library, const char* name) {
    // dlopen of a library that is already loaded returns the same handle and raises its count, so
    // each forwarder's first call can open its library again without loading it twice. RTLD_NOW
    // binds all of the library's symbols at once, so a missing dependency fails here rather than
    // in a later call, and RTLD_GLOBAL makes its symbols visible to libraries loaded afterwards.
    void* handle = dlopen(library, RTLD_NOW | RTLD_GLOBAL);
    // dlsym is reached only with a valid handle; a failed dlopen leaves the pointer null and falls
    // into the error path.
    void* function = handle != nullptr ? dlsym(handle, name) : nullptr;
    if (function == nullptr) {
        // dlerror gives the reason for whichever of dlopen or dlsym failed just before.
        std::fprintf(stderr, "tamblin-cli: cannot load %s from %s: %s\n", name, library, dlerror());
        // Stopping here instead of returning null means every forwarder can call the result
        // without checking it.
        std::exit(1);
    }
    return function;
}

} // namespace

// Each expansion defines a C-linkage function with the FFmpeg name and signature, so the program's
// calls bind to it at link time instead of to the library. Hidden visibility keeps it out of the
// dynamic symbol table, so calls among the libraries once loaded are not redirected here.
// decltype(&name) takes the pointer type from this definition. The function-local static is
// initialised once, on the first call, and C++ makes that initialisation thread-safe, so Resolve
// runs once per function. Parameters and arguments are written out separately because the macro
// cannot derive one list from the other.
#define FORWARD(library, result, name, parameters, arguments)                                                \
    extern "C" __attribute__((visibility("hidden"))) result name parameters {                                \
        static const auto real = reinterpret_cast<decltype(&name)>(Resolve(library, #name));                 \
        return real arguments;                                                                               \
    }

// clang-format off
FORWARD(kAvutil, AVAudioFifo*, av_audio_fifo_alloc, (enum AVSampleFormat a, int b, int c), (a, b, c))
FORWARD(kAvutil, void, av_audio_fifo_free, (AVAudioFifo* a), (a))
FORWARD(kAvutil, int, av_audio_fifo_read, (AVAudioFifo* a, void** b, int c), (a, b, c))
FORWARD(kAvutil, int, av_audio_fifo_size, (AVAudioFifo* a), (a))
FORWARD(kAvutil, int, av_audio_fifo_write, (AVAudioFifo* a, void** b, int c), (a, b, c))
FORWARD(kAvutil, int, av_channel_layout_compare, (const AVChannelLayout* a, const AVChannelLayout* b), (a, b))
FORWARD(kAvutil, int, av_channel_layout_copy, (AVChannelLayout* a, const AVChannelLayout* b), (a, b))
FORWARD(kAvutil, void, av_channel_layout_default, (AVChannelLayout* a, int b), (a, b))
FORWARD(kAvutil, void, av_channel_layout_uninit, (AVChannelLayout* a), (a))
FORWARD(kAvutil, void, av_dict_free, (AVDictionary** a), (a))
FORWARD(kAvutil, int, av_dict_set, (AVDictionary** a, const char* b, const char* c, int d), (a, b, c, d))
FORWARD(kAvutil, int, av_dict_set_int, (AVDictionary** a, const char* b, int64_t c, int d), (a, b, c, d))
FORWARD(kAvutil, AVFrame*, av_frame_alloc, (), ())
FORWARD(kAvutil, void, av_frame_free, (AVFrame** a), (a))
FORWARD(kAvutil, int, av_frame_get_buffer, (AVFrame* a, int b), (a, b))
FORWARD(kAvutil, int, av_frame_make_writable, (AVFrame* a), (a))
FORWARD(kAvutil, void, av_frame_move_ref, (AVFrame* a, AVFrame* b), (a, b))
FORWARD(kAvutil, void, av_frame_unref, (AVFrame* a), (a))
FORWARD(kAvutil, void, av_fast_malloc, (void* a, unsigned int* b, size_t c), (a, b, c))
FORWARD(kAvutil, void, av_freep, (void* a), (a))
FORWARD(kAvutil, int, av_log_get_level, (), ())
FORWARD(kAvutil, void, av_log_set_level, (int a), (a))
FORWARD(kAvutil, int, av_opt_set_int, (void* a, const char* b, int64_t c, int d), (a, b, c, d))
FORWARD(kAvutil, int, av_pix_fmt_count_planes, (enum AVPixelFormat a), (a))
FORWARD(kAvutil, const AVPixFmtDescriptor*, av_pix_fmt_desc_get, (enum AVPixelFormat a), (a))
FORWARD(kAvutil, int64_t, av_rescale_q, (int64_t a, AVRational b, AVRational c), (a, b, c))
FORWARD(kAvutil, int, av_samples_alloc_array_and_samples, (uint8_t*** a, int* b, int c, int d, enum AVSampleFormat e, int f), (a, b, c, d, e, f))
FORWARD(kAvutil, int, av_samples_set_silence, (uint8_t** a, int b, int c, int d, enum AVSampleFormat e), (a, b, c, d, e))

FORWARD(kAvcodec, int, av_new_packet, (AVPacket* a, int b), (a, b))
FORWARD(kAvcodec, AVPacket*, av_packet_alloc, (), ())
FORWARD(kAvcodec, void, av_packet_free, (AVPacket** a), (a))
FORWARD(kAvcodec, void, av_packet_rescale_ts, (AVPacket* a, AVRational b, AVRational c), (a, b, c))
FORWARD(kAvcodec, void, av_packet_unref, (AVPacket* a), (a))
FORWARD(kAvcodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* a), (a))
FORWARD(kAvcodec, enum AVPixelFormat, avcodec_find_best_pix_fmt_of_list, (const enum AVPixelFormat* a, enum AVPixelFormat b, int c, int* d), (a, b, c, d))
FORWARD(kAvcodec, const AVCodec*, avcodec_find_encoder, (enum AVCodecID a), (a))
FORWARD(kAvcodec, const AVCodec*, avcodec_find_encoder_by_name, (const char* a), (a))
FORWARD(kAvcodec, void, avcodec_free_context, (AVCodecContext** a), (a))
FORWARD(kAvcodec, int, avcodec_open2, (AVCodecContext* a, const AVCodec* b, AVDictionary** c), (a, b, c))
FORWARD(kAvcodec, int, avcodec_parameters_from_context, (AVCodecParameters* a, const AVCodecContext* b), (a, b))
FORWARD(kAvcodec, int, avcodec_parameters_to_context, (AVCodecContext* a, const AVCodecParameters* b), (a, b))
FORWARD(kAvcodec, int, avcodec_receive_frame, (AVCodecContext* a, AVFrame* b), (a, b))
FORWARD(kAvcodec, int, avcodec_receive_packet, (AVCodecContext* a, AVPacket* b), (a, b))
FORWARD(kAvcodec, int, avcodec_send_frame, (AVCodecContext* a, const AVFrame* b), (a, b))
FORWARD(kAvcodec, int, avcodec_send_packet, (AVCodecContext* a, const AVPacket* b), (a, b))

FORWARD(kAvformat, int, av_find_best_stream, (AVFormatContext* a, enum AVMediaType b, int c, int d, const AVCodec** e, int f), (a, b, c, d, e, f))
FORWARD(kAvformat, const AVOutputFormat*, av_guess_format, (const char* a, const char* b, const char* c), (a, b, c))
FORWARD(kAvformat, int, av_interleaved_write_frame, (AVFormatContext* a, AVPacket* b), (a, b))
FORWARD(kAvformat, int, av_read_frame, (AVFormatContext* a, AVPacket* b), (a, b))
FORWARD(kAvformat, int, av_write_frame, (AVFormatContext* a, AVPacket* b), (a, b))
FORWARD(kAvformat, int, av_write_trailer, (AVFormatContext* a), (a))
FORWARD(kAvformat, int, avformat_alloc_output_context2, (AVFormatContext** a, const AVOutputFormat* b, const char* c, const char* d), (a, b, c, d))
FORWARD(kAvformat, void, avformat_close_input, (AVFormatContext** a), (a))
FORWARD(kAvformat, int, avformat_find_stream_info, (AVFormatContext* a, AVDictionary** b), (a, b))
FORWARD(kAvformat, void, avformat_free_context, (AVFormatContext* a), (a))
FORWARD(kAvformat, AVStream*, avformat_new_stream, (AVFormatContext* a, const AVCodec* b), (a, b))
FORWARD(kAvformat, int, avformat_open_input, (AVFormatContext** a, const char* b, const AVInputFormat* c, AVDictionary** d), (a, b, c, d))
FORWARD(kAvformat, int, avformat_query_codec, (const AVOutputFormat* a, enum AVCodecID b, int c), (a, b, c))
FORWARD(kAvformat, int, avformat_write_header, (AVFormatContext* a, AVDictionary** b), (a, b))
FORWARD(kAvformat, int, avio_closep, (AVIOContext** a), (a))
FORWARD(kAvformat, void, avio_flush, (AVIOContext* a), (a))
FORWARD(kAvformat, int, avio_open, (AVIOContext** a, const char* b, int c), (a, b, c))

FORWARD(kSwscale, void, sws_freeContext, (struct SwsContext* a), (a))
FORWARD(kSwscale, struct SwsContext*, sws_getCachedContext, (struct SwsContext* a, int b, int c, enum AVPixelFormat d, int e, int f, enum AVPixelFormat g, int h, SwsFilter* i, SwsFilter* j, const double* k), (a, b, c, d, e, f, g, h, i, j, k))
FORWARD(kSwscale, const int*, sws_getCoefficients, (int a), (a))
FORWARD(kSwscale, struct SwsContext*, sws_getContext, (int a, int b, enum AVPixelFormat c, int d, int e, enum AVPixelFormat f, int g, SwsFilter* h, SwsFilter* i, const double* j), (a, b, c, d, e, f, g, h, i, j))
FORWARD(kSwscale, int, sws_scale, (struct SwsContext* a, const uint8_t* const* b, const int* c, int d, int e, uint8_t* const* f, const int* g), (a, b, c, d, e, f, g))
FORWARD(kSwscale, int, sws_setColorspaceDetails, (struct SwsContext* a, const int* b, int c, const int* d, int e, int f, int g, int h), (a, b, c, d, e, f, g, h))

FORWARD(kSwresample, int, swr_alloc_set_opts2, (struct SwrContext** a, AVChannelLayout* b, enum AVSampleFormat c, int d, AVChannelLayout* e, enum AVSampleFormat f, int g, int h, void* i), (a, b, c, d, e, f, g, h, i))
FORWARD(kSwresample, int, swr_convert, (struct SwrContext* a, uint8_t** b, int c, const uint8_t** d, int e), (a, b, c, d, e))
FORWARD(kSwresample, void, swr_free, (struct SwrContext** a), (a))
FORWARD(kSwresample, int, swr_get_out_samples, (struct SwrContext* a, int b), (a, b))
FORWARD(kSwresample, int, swr_init, (struct SwrContext* a), (a))
// clang-format on
