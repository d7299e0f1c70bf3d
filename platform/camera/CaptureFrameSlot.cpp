/*
 * Holds one frame, encoded or decoded, under a mutex and gives it out once to whoever presents its
 * token. Each put replaces the previous frame and takes a new serial number, which travels as a
 * pointer value that is not dereferenced; take empties the slot, so a second take of the same
 * token yields a null image.
 */
#include "CaptureFrameSlot.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

void *CaptureFrameSlot::putEncoded(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    m_encoded = bytes;
    m_decoded.release();
    m_serial = m_next++;
    return reinterpret_cast<void *>(uintptr_t(m_serial));
}

void *CaptureFrameSlot::putDecoded(const cv::Mat &bgr)
{
    QMutexLocker lock(&m_mutex);
    bgr.copyTo(m_decoded);
    m_encoded.clear();
    m_serial = m_next++;
    return reinterpret_cast<void *>(uintptr_t(m_serial));
}

QImage CaptureFrameSlot::take(void *token)
{
    QByteArray encoded;
    cv::Mat decoded;
    {
        QMutexLocker lock(&m_mutex);
        if (m_serial == 0 || reinterpret_cast<uintptr_t>(token) != m_serial)
            return QImage();
        m_serial = 0;
        encoded.swap(m_encoded);
        decoded = m_decoded;
        m_decoded.release();
    }
    // The JPEG is decoded after the lock is released, so a put on the library thread does not wait
    // for it.
    if (!encoded.isEmpty()) {
        const cv::Mat raw(1, encoded.size(), CV_8UC1, encoded.data());
        decoded = cv::imdecode(raw, cv::IMREAD_COLOR);
    }
    return fromBgr(decoded);
}

void CaptureFrameSlot::clear()
{
    QMutexLocker lock(&m_mutex);
    m_serial = 0;
    m_encoded.clear();
    m_decoded.release();
}

QImage CaptureFrameSlot::fromBgr(const cv::Mat &bgr)
{
    if (bgr.empty() || bgr.type() != CV_8UC3)
        return QImage();
    // Straight into the screen's pixel format, in one pass: the label then shows it unconverted.
    QImage picture(bgr.cols, bgr.rows, QImage::Format_RGB32);
    if (picture.isNull())
        return QImage();
    cv::Mat target(bgr.rows, bgr.cols, CV_8UC4, picture.bits(), size_t(picture.bytesPerLine()));
    // On a little-endian machine BGRA bytes are the layout of Format_RGB32; target wraps the
    // image's own memory, so the conversion writes straight into it.
    cv::cvtColor(bgr, target, cv::COLOR_BGR2BGRA);
    return picture;
}
