#pragma once
// Nine circle-grid pictures of the standard lens in the nine poses, written once per test program
// as 00.png ... 08.png for the scripted camera's image sequence. A camera's own softness is added,
// so that the sharp rendered edges do not read as a honeycomb bed.

#include "LensBoards.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace lensboards {

inline const QVector<QImage> &circlePictures()
{
    static const QVector<QImage> pictures = [] {
        const Lens lens = standardLens();
        const cv::Mat ideal = idealPlaces(lens);
        const cv::Mat flat = flatCircles();
        QVector<QImage> out;
        for (int k = 0; k < 9; ++k) {
            cv::Mat rvec, tvec;
            pose(k, cv::Point2d(76, 109), 420.0, rvec, tvec);
            QImage picture = render(flat, ideal, lens, rvec, tvec);
            cv::Mat pixels(picture.height(), picture.width(), CV_8UC1, picture.bits(), size_t(picture.bytesPerLine()));
            cv::GaussianBlur(pixels.clone(), pixels, cv::Size(0, 0), 1.2);
            out.append(picture);
        }
        return out;
    }();
    return pictures;
}

// The folder lives as long as the test program; the pattern names its pictures for OpenCV.
inline QString circlePicturePattern()
{
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        const QVector<QImage> &pictures = circlePictures();
        for (int k = 0; k < pictures.size(); ++k)
            pictures.at(k).save(QDir(d->path()).filePath(QStringLiteral("%1.png").arg(k, 2, 10, QLatin1Char('0'))));
        return d;
    }();
    return QDir(dir->path()).filePath(QStringLiteral("%02d.png"));
}

} // namespace lensboards
