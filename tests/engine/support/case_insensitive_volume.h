#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tessel::test {

// A small file system that looks names up without regard to letter case, mounted for one test: a vfat
// image through a loop device, or, where the kernel has no vfat, an exFAT image through FUSE. Mounting
// needs root and the formatting tools; Mount() answers why it could not, so the test can skip.
class CaseInsensitiveVolume
{
public:
    CaseInsensitiveVolume() = default;
    ~CaseInsensitiveVolume();
    CaseInsensitiveVolume(const CaseInsensitiveVolume &) = delete;
    CaseInsensitiveVolume &operator=(const CaseInsensitiveVolume &) = delete;

    // Empty when mounted; otherwise what kept it from being mounted.
    QString Mount();
    const QString &root() const { return mountPoint_; }

private:
    QTemporaryDir dir_;
    QString mountPoint_;
    QString loopDevice_;
    bool mounted_ = false;
};

} // namespace tessel::test
