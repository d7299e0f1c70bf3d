#pragma once

#include <QByteArray>
#include <QImage>
#include <QMutex>

#include <opencv2/core/mat.hpp>

#include <cstdint>

// The newest frame of a capture device, handed from the library thread to the GUI thread. A
// frame is announced by a token, not by its address: a token whose frame was replaced or
// dropped (the device closed) finds nothing, so a late event never reads freed memory.
class CaptureFrameSlot
{
public:
    // Keep an encoded frame (JPEG bytes); returns its token.
    void *putEncoded(const QByteArray &bytes);
    // Keep a decoded BGR frame; returns its token.
    void *putDecoded(const cv::Mat &bgr);
    // The frame of the token, decoded; null when the slot holds another frame or none.
    QImage take(void *token);
    void clear();

    // A BGR picture as a QImage of its own.
    static QImage fromBgr(const cv::Mat &bgr);

private:
    QMutex m_mutex;
    uint64_t m_serial = 0; // 0: empty
    uint64_t m_next = 1;
    QByteArray m_encoded;
    cv::Mat m_decoded;
};
