/*
 * Builds an area-averaged reduction of a picture. Spans splits each axis into runs of source
 * pixels, one run per reduced column or row, and records for each source index the run it falls
 * into. Configure rebuilds those tables and the output image only when the size or scale changes.
 * Update then averages red, green and blue over every run rectangle that a changed area touches,
 * one reduced row at a time, reusing one sum buffer.
 */
#include "ReducedPicture.h"

#include <algorithm>
#include <cmath>

void ReducedPicture::Spans(int source, double scale, std::vector<int>& start, std::vector<int>& of) {
    start.clear();
    of.assign(std::size_t(source), 0);
    for (int i = 0;; ++i) {
        // Reduced pixel i starts at source floor(i / scale); with scale 0.4 the starts are 0, 2,
        // 5, 7, 10, so runs alternate between 2 and 3 pixels. The slack keeps a start that should
        // be whole from landing one below.
        const int s = int(std::floor(i / scale + 1e-7));
        if (s >= source) {
            break;
        }
        start.push_back(s);
    }
    // The closing entry lets the last run end at start[i + 1] like the others, so the number of
    // runs is start.size() - 1.
    start.push_back(source);
    for (std::size_t i = 0; i + 1 < start.size(); ++i) {
        std::fill(of.begin() + start[i], of.begin() + start[i + 1], int(i));
    }
}

bool ReducedPicture::Configure(QSize source, double scale) {
    if (scale >= 1.0 || source.isEmpty()) {
        m_image = QImage();
        m_scale = 1.0;
        m_source = source;
        return false;
    }
    // Same size and scale with an image already built: the tables and content are still valid, so
    // nothing is redone.
    if (Active() && source == m_source && scale == m_scale) {
        return false;
    }
    m_source = source;
    m_scale = scale;
    Spans(source.width(), scale, m_colStart, m_colOf);
    Spans(source.height(), scale, m_rowStart, m_rowOf);
    const int width = int(m_colStart.size()) - 1;
    const int height = int(m_rowStart.size()) - 1;
    m_sums.assign(std::size_t(width) * 3, 0);
    m_image = QImage(width, height, QImage::Format_RGB32);
    return true;
}

void ReducedPicture::Update(const QImage& picture, const QRect& changed) {
    if (!Active() || picture.size() != m_source) {
        return;
    }
    const QRect r = changed.intersected(QRect(QPoint(0, 0), m_source));
    if (r.isEmpty()) {
        return;
    }
    // The changed rectangle is widened to whole reduced pixels, the runs holding its first and
    // last column and row.
    const int c0 = m_colOf[std::size_t(r.left())], c1 = m_colOf[std::size_t(r.right())];
    const int r0 = m_rowOf[std::size_t(r.top())], r1 = m_rowOf[std::size_t(r.bottom())];
    const int x0 = m_colStart[std::size_t(c0)], x1 = m_colStart[std::size_t(c1) + 1];
    for (int row = r0; row <= r1; ++row) {
        // Sums are reset for each reduced row, but only over the columns being recomputed.
        std::fill(m_sums.begin() + 3 * c0, m_sums.begin() + 3 * (c1 + 1), 0u);
        const int y0 = m_rowStart[std::size_t(row)], y1 = m_rowStart[std::size_t(row) + 1];
        for (int y = y0; y < y1; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = x0; x < x1; ++x) {
                std::uint32_t* sum = &m_sums[std::size_t(3 * m_colOf[std::size_t(x)])];
                const QRgb p = in[x];
                sum[0] += (p >> 16) & 0xFF;
                sum[1] += (p >> 8) & 0xFF;
                sum[2] += p & 0xFF;
            }
        }
        QRgb* out = reinterpret_cast<QRgb*>(m_image.scanLine(row));
        for (int c = c0; c <= c1; ++c) {
            // n is the run's pixel count; adding n / 2 before dividing rounds the mean to nearest,
            // so sums of 5 over n = 2 give (5 + 1) / 2 = 3.
            const std::uint32_t n =
                std::uint32_t((m_colStart[std::size_t(c) + 1] - m_colStart[std::size_t(c)]) * (y1 - y0));
            const std::uint32_t* sum = &m_sums[std::size_t(3 * c)];
            out[c] = 0xFF000000u | (((sum[0] + n / 2) / n) << 16) | (((sum[1] + n / 2) / n) << 8) | ((sum[2] + n / 2) / n);
        }
    }
}
