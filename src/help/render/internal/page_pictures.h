#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <optional>

// The pictures of one rendered page. Each file is decoded once and each size of it made once, however
// often the page shows it, and everything decoded or made for the page stays within one memory budget:
// past it, no more pictures are made and the page shows placeholders instead.
namespace tessel::help {

constexpr qint64 kPagePictureBudgetBytes = qint64(256) << 20;

class PagePictures
{
public:
    explicit PagePictures(qint64 budgetBytes = kPagePictureBudgetBytes)
        : budget_(budgetBytes)
    {}

    // The JPEG file at the given size (a missing side follows the picture's proportions); null when the
    // file cannot be read or the picture would not fit in what is left of the budget.
    QImage Picture(const QString &fileName, std::optional<int> width, std::optional<int> height);

    qint64 UsedBytes() const { return used_; }

private:
    const QImage &Natural(const QString &path);
    bool Take(qint64 bytes);

    struct Made
    {
        QString path;
        int width;
        int height;
        bool operator==(const Made &) const = default;
    };
    friend size_t qHash(const Made &made, size_t seed)
    {
        return qHashMulti(seed, made.path, made.width, made.height);
    }

    qint64 budget_;
    qint64 used_ = 0;
    QHash<QString, QImage> naturals_; // a null picture: the file could not be read, or did not fit
    QHash<Made, QImage> made_;
};

} // namespace tessel::help
