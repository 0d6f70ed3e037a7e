#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

// The off-screen picture reduced for zoom levels below one device pixel per picture pixel, by area
// averaging: every picture pixel falls into exactly one reduced pixel, which shows the mean of its
// pixels, so a line one pixel wide fades but never vanishes. Kept in step with the picture a
// rectangle at a time, so a stroke recomputes only the reduced pixels it touched.
class ReducedPicture {
public:
    // Sets up for a picture of `source` size shown at `scale` device pixels per picture pixel (below
    // 1); a scale of 1 or more switches the reduction off. True when it was set up anew: the content
    // is then stale until Update.
    bool Configure(QSize source, double scale);
    bool Active() const { return !m_image.isNull(); }
    double Scale() const { return m_scale; }
    QSize SourceSize() const { return m_source; }
    // Recomputes the reduced pixels covering a rectangle of the picture.
    void Update(const QImage& picture, const QRect& changed);
    const QImage& Image() const { return m_image; }

private:
    // Reduced column or row i covers picture columns or rows [start[i], start[i + 1]).
    static void Spans(int source, double scale, std::vector<int>& start, std::vector<int>& of);

    QSize m_source;
    double m_scale = 1.0;
    std::vector<int> m_colStart, m_rowStart;
    std::vector<int> m_colOf, m_rowOf; // the reduced column or row each picture column or row falls into
    std::vector<std::uint32_t> m_sums;  // red, green and blue sums of one reduced row
    QImage m_image;
};
