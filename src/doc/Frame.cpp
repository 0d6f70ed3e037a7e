/*
 * Manages a frame's pixel buffer. Create allocates and sets the size only on success, and Free
 * releases the buffer but keeps the size. HandOver passes the buffer and size to another frame
 * without freeing that frame's own buffer. Serialize writes the size and then the runs, or reads
 * runs into an existing buffer of the same size.
 */
#include "Frame.h"

#include "RunLengthCoder.h"
#include "framework/CArchive.h"

#include <cstring>
#include <new>

Frame::~Frame() { Free(); }

bool Frame::Create(int width, int height) {
    Free();
    if (width <= 0 || height <= 0) {
        return false;
    }
    // PixelCount multiplies in 64 bits; a failed nothrow allocation gives null and leaves the old
    // size.
    m_pPixels = new (std::nothrow) std::uint8_t[PixelCount(width, height)];
    if (m_pPixels == nullptr) {
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

void Frame::Free() {
    delete[] m_pPixels;
    m_pPixels = nullptr;
}

void Frame::Fill(std::uint8_t value) {
    if (m_pPixels != nullptr) {
        std::memset(m_pPixels, value, PixelCount(m_nWidth, m_nHeight));
    }
}

void Frame::HandOver(Frame& target) {
    target.m_pPixels = m_pPixels;
    target.m_nWidth = m_nWidth;
    target.m_nHeight = m_nHeight;
    m_pPixels = nullptr;
}

SerializeStatus Frame::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(m_nWidth);
        ar.WriteInt32(m_nHeight);
        WriteRuns(ar, m_pPixels, PixelCount(m_nWidth, m_nHeight));
        return ar.Failed() ? SerializeStatus::BadFormat : SerializeStatus::Done;
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Loading checks the stored size against the frame's, and that a buffer exists, before reading
    // any runs.
    if (!ar.ReadInt32(width) || !ar.ReadInt32(height) || width != m_nWidth || height != m_nHeight ||
        m_pPixels == nullptr) {
        return SerializeStatus::BadFormat;
    }
    return ReadRuns(ar, m_pPixels, PixelCount(m_nWidth, m_nHeight)) ? SerializeStatus::Done
                                                                     : SerializeStatus::BadFormat;
}
