// Picture exports: each page painted into an image and written as JPEG, BMP or GIF.
#pragma once

#include "report/export.h"

#include <QImage>

// One file per page: the first page goes to the chosen name, page n (from 2 on) to the name with
// "_n" before its extension ("plan.jpg", "plan_2.jpg", ...). All files are prepared first and put
// in place only when every one of them has been written, so a failure leaves all existing files
// whole (a failing rename in the middle of putting them in place excepted).
class ReportImageExport : public ReportExport {
public:
    enum Format { Jpeg, Bmp, Gif };
    explicit ReportImageExport(Format format) : m_format(format) {}

    bool exportPages(const std::vector<ReportPage>& pages, const QString& fileName, QString* error) override;

    Format format() const { return m_format; }

    // The page painted at `resolution` dots per inch on white, in 32-bit RGB.
    QImage pageImage(const ReportPage& page) const;
    // The file of page `index` (0-based) for the chosen `fileName`.
    static QString pageFileName(const QString& fileName, int index);

    int resolution = 96;
    // JPEG quality 0..100; -1 is the image writer's default.
    int jpegQuality = -1;

private:
    Format m_format;
};

// `image` as a GIF file, one frame, no transparency: an image of at most 256 colours keeps them
// exactly, one of more is reduced to a palette of 256 by median cut. Empty with `*error` set when the encoder
// fails.
QByteArray encodeGif(const QImage& image, QString* error);
