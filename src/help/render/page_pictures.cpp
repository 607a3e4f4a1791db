/*
 * Loads JPEG pictures for one page and scales them. Both the decoded files and each scaled size
 * are cached, and their pixel memory is charged against a budget. Natural decodes each absolute
 * path once: it reserves an estimate from the header size before decoding and corrects it to the
 * real size afterwards. Picture works out a missing side from the proportions, returns the natural
 * picture when no scaling is needed, and otherwise makes the scaled one and caches it. Failures
 * are cached as null pictures, so they are not tried again.
 */
#include "help/render/internal/page_pictures.h"

#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace tessel::help {

namespace {

// Beyond this a picture is not made whatever the budget: no screen shows it.
constexpr int kLargestPictureSide = 32767;
// Decoded and scaled pictures hold at most four bytes a pixel.
constexpr qint64 kBytesPerPixel = 4;

int RoundToSide(double value)
{
    const double rounded = std::nearbyint(value); // halves to even
    // The negated test also rejects NaN. Out-of-range sides come back as -1, which SideFits
    // refuses later, just as it refuses 0.
    if (!(rounded >= 0 && rounded <= kLargestPictureSide))
        return -1;
    return int(rounded);
}

bool SideFits(int side)
{
    return side >= 1 && side <= kLargestPictureSide;
}

} // namespace

bool PagePictures::Take(qint64 bytes)
{
    // Comparing against what is left, rather than adding to used_, cannot overflow.
    if (bytes > budget_ - used_)
        return false;
    used_ += bytes;
    return true;
}

const QImage &PagePictures::Natural(const QString &path)
{
    const auto known = naturals_.constFind(path);
    if (known != naturals_.constEnd())
        return *known;
    QImage natural;
    QImageReader reader(path, "jpeg");
    // No orientation is applied, so the decoded picture has the sides the header reported and the
    // estimate fits it.
    reader.setAutoTransform(false);
    const QSize size = reader.size(); // from the header, before anything is decoded
    if (size.isValid() && SideFits(size.width()) && SideFits(size.height())) {
        const qint64 estimate = qint64(size.width()) * size.height() * kBytesPerPixel;
        if (Take(estimate)) {
            natural = reader.read();
            // The estimate is replaced by the real size; a failed decode gives the whole estimate
            // back.
            used_ += (natural.isNull() ? 0 : natural.sizeInBytes()) - estimate;
        }
    }
    return *naturals_.insert(path, natural);
}

QImage PagePictures::Picture(const QString &fileName, std::optional<int> width, std::optional<int> height)
{
    // Keying on the absolute path lets different spellings of one file share a single decoded
    // picture.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    const QImage &natural = Natural(path);
    if (natural.isNull())
        return {};
    const int w = natural.width();
    const int h = natural.height();
    const double ratio = double(w) / double(h);
    // Example: a natural 800x600 picture asked for at width 400 gives a ratio of 1.333…, so its
    // height rounds to 300.
    if (width && !height)
        height = RoundToSide(*width / ratio);
    else if (height && !width)
        width = RoundToSide(ratio * *height);
    const int finalWidth = width.value_or(w);
    const int finalHeight = height.value_or(h);
    if (!SideFits(finalWidth) || !SideFits(finalHeight))
        return {};
    // At the natural size, the cached picture is returned with nothing further charged.
    if (finalWidth == w && finalHeight == h)
        return natural;
    const Made key{path, finalWidth, finalHeight};
    const auto known = made_.constFind(key);
    if (known != made_.constEnd())
        return *known;
    QImage picture;
    if (Take(qint64(finalWidth) * finalHeight * kBytesPerPixel)) {
        picture = natural.scaled(finalWidth, finalHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (picture.isNull())
            used_ -= qint64(finalWidth) * finalHeight * kBytesPerPixel;
    }
    // A null result is cached too, so the same size is not tried again on this page.
    made_.insert(key, picture);
    return picture;
}

} // namespace tessel::help
