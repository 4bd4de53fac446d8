/*
 * Renders report pages to raster images and encodes them as JPEG, BMP or GIF. pageImage paints one
 * page onto a white image at the filter's resolution. encode passes JPEG and BMP to QImageWriter
 * and GIF to encodeGif, which builds a palette and writes through giflib into memory. exportPages
 * encodes each page into its own file named by pageFileName. It commits the atomic files only
 * after every page has been encoded and written, so no commit happens while a later page can still
 * fail.
 */
#include "report/exportimage.h"

#include "common/atomicfile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QPainter>

#include <gif_lib.h>

#include <cmath>
#include <memory>

namespace {

// This is giflib's output callback. UserData is the QByteArray passed to EGifOpen, and returning
// size reports every byte as written.
int appendToBuffer(GifFileType* gif, const GifByteType* data, int size) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size);
    return size;
}

QByteArray encode(const QImage& image, ReportImageExport::Format format, int jpegQuality, QString* error) {
    if (format == ReportImageExport::Gif)
        return encodeGif(image, error);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == ReportImageExport::Jpeg ? "jpeg" : "bmp");
    if (format == ReportImageExport::Jpeg)
        writer.setQuality(jpegQuality);
    if (!writer.write(image)) {
        if (error)
            *error = QStringLiteral("Das Bild kann nicht erzeugt werden: %1").arg(writer.errorString());
        // An empty result is the failure signal that exportPages tests for.
        return QByteArray();
    }
    return bytes;
}

} // namespace

QByteArray encodeGif(const QImage& image, QString* error) {
    auto failed = [error](const char* what, int code) {
        if (error) {
            *error = QStringLiteral("Das GIF-Bild kann nicht erzeugt werden (%1: %2).")
                         .arg(QLatin1String(what), QString::fromUtf8(GifErrorString(code)));
        }
        return QByteArray();
    };
    // RGB888 gives three bytes per pixel in red, green, blue order, which the scans below index as
    // 3 * x.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width();
    const int h = rgb.height();
    // The GIF screen descriptor holds width and height in 16 bits, which sets the 0xFFFF limit; an
    // empty image is rejected as well.
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF)
        return failed("size", E_GIF_ERR_DATA_TOO_BIG);

    const size_t n = size_t(w) * size_t(h);
    std::vector<GifByteType> indices(n);
    std::vector<GifColorType> colors(256);
    // A page of few colours keeps them exactly; median cut would average white into a grey.
    QHash<QRgb, int> palette;
    // The first pass gives each distinct colour the next index in first-seen order. The outer
    // condition stops scanning rows once a 257th colour has been found.
    for (int y = 0; y < h && palette.size() <= 256; ++y) {
        const uchar* line = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const QRgb c = qRgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
            auto it = palette.constFind(c);
            if (it == palette.constEnd()) {
                // The 257th colour is stored with the value 256 only as a marker that the palette
                // is too large. The break ends this row, and the quantizer below then recomputes
                // every index.
                if (palette.size() == 256) {
                    palette.insert(c, 256);
                    break;
                }
                colors[palette.size()] = {GifByteType(qRed(c)), GifByteType(qGreen(c)),
                                          GifByteType(qBlue(c))};
                it = palette.insert(c, int(palette.size()));
            }
            indices[size_t(y) * w + x] = GifByteType(it.value());
        }
    }
    if (palette.size() > 256) {
        // The quantizer takes separate red, green and blue planes of the whole image.
        std::vector<GifByteType> red(n), green(n), blue(n);
        for (int y = 0; y < h; ++y) {
            const uchar* line = rgb.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * w + x;
                red[i] = line[3 * x];
                green[i] = line[3 * x + 1];
                blue[i] = line[3 * x + 2];
            }
        }
        // mapSize is passed in and may change, but the map is still built with 256 entries; unused
        // entries stay zero from the value-initialised colors.
        int mapSize = 256;
        if (GifQuantizeBuffer(unsigned(w), unsigned(h), &mapSize, red.data(), green.data(), blue.data(),
                              indices.data(), colors.data()) == GIF_ERROR)
            return failed("quantize", E_GIF_ERR_NOT_ENOUGH_MEM);
    }
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(256, colors.data()),
                                                                   GifFreeMapObject);
    if (!map)
        return failed("palette", E_GIF_ERR_NOT_ENOUGH_MEM);

    QByteArray bytes;
    int code = 0;
    GifFileType* gif = EGifOpen(&bytes, appendToBuffer, &code);
    if (!gif)
        return failed("open", code);
    // The screen descriptor uses 8 bits per pixel with the 256-entry global map; the image
    // descriptor covers the whole screen, is not interlaced and has no local map.
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map.get()) != GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, indices.data() + size_t(y) * w, w) != GIF_ERROR;
    // The error code is read before EGifCloseFile frees gif. A close failure is reported ahead of
    // an earlier write failure.
    const int lastError = gif->Error;
    if (EGifCloseFile(gif, &code) == GIF_ERROR)
        return failed("close", code);
    if (!ok)
        return failed("write", lastError);
    return bytes;
}

QImage ReportImageExport::pageImage(const ReportPage& page) const {
    // resolution is in dots per inch, with 96 used when it is unset or not positive. At 96 dpi
    // there are about 3.78 dots per millimetre, so a 210 mm wide page becomes 794 pixels.
    const double dotsPerMm = (resolution > 0 ? resolution : 96) / 25.4;
    const QSize size(std::max(1, int(std::lround(page.size.width() * dotsPerMm))),
                     std::max(1, int(std::lround(page.size.height() * dotsPerMm))));
    QImage image(size, QImage::Format_RGB32);
    // Storing dots per metre in the image lets encoders that record a resolution write the chosen
    // one.
    image.setDotsPerMeterX(int(std::lround(dotsPerMm * 1000)));
    image.setDotsPerMeterY(int(std::lround(dotsPerMm * 1000)));
    // Format_RGB32 has no alpha channel, so the white fill is the page background under everything
    // painted.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintReportPage(page, painter, QPointF(0, 0), dotsPerMm);
    painter.end();
    return image;
}

// The first page keeps the given name; a later index i gets "_" and i + 1 before the extension, so
// "out/report.jpg" with index 1 gives "out/report_2.jpg". A dot at position 0 counts as no
// extension, so ".jpg" gives ".jpg_2".
QString ReportImageExport::pageFileName(const QString& fileName, int index) {
    if (index == 0)
        return fileName;
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const int dot = int(name.lastIndexOf(u'.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    const QString folder = fileName.left(fileName.size() - name.size());
    return folder + stem + u'_' + QString::number(index + 1) + ext;
}

bool ReportImageExport::exportPages(const std::vector<ReportPage>& pages, const QString& fileName,
                                    QString* error) {
    if (!checkPages(pages, error))
        return false;
    // The files stay open until every page is done, so the commits below start only after all
    // pages have been written.
    std::vector<std::unique_ptr<TAtomicFile>> files;
    for (size_t i = 0; i < pages.size(); ++i) {
        const QByteArray bytes = encode(pageImage(pages[i]), m_format, jpegQuality, error);
        if (bytes.isEmpty())
            return false;
        auto file = std::make_unique<TAtomicFile>(pageFileName(fileName, int(i)));
        if (!file->open() || !file->write(bytes))
            return fail(error, file->errorString());
        files.push_back(std::move(file));
    }
    for (const auto& file : files) {
        if (!file->commit())
            return fail(error, file->errorString());
    }
    return true;
}
