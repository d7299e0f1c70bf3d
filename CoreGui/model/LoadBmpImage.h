#pragma once

class QByteArray;
class QImage;

// Reads an uncompressed Windows BMP of one bit per pixel, which the image decoders of the
// system do not always take: 0 on success, 3 for another compression or bit count, 4 for data
// that are not such a file or end too early.
int loadBmpImage(const QByteArray &data, QImage *image);
