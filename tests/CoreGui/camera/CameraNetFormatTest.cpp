/*
 * Checks the parsing of camera resolution texts and stream configurations, and the bounded
 * decoding of pictures, through calls to CameraNetFormat alone, with no network or device. The two
 * parsing tests walk tables of inputs and use the input or the case name as the failure message.
 * The decoding test builds its pictures in memory: a small real JPEG, a shortened one and a PNG
 * that is nothing but a header.
 */
#include "CameraNetFormat.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// A PNG that states the given size in its header and carries no pixels.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // The chunk type goes in first because a PNG checksum covers type and data, but not the length
    // before them.
    QByteArray ihdr("IHDR");
    for (quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.append(char((v >> shift) & 0xff));
    // The length is passed explicitly since the bytes include zeros, where a plain C string would
    // end.
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(ihdr.constData()), uInt(ihdr.size())));
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // 13 counts the data alone: 4 bytes of width, 4 of height and the 5 after them, without the 4
    // of the type.
    png.append("\x00\x00\x00\x0d", 4);
    png.append(ihdr);
    for (int shift = 24; shift >= 0; shift -= 8)
        png.append(char((crc >> shift) & 0xff));
    return png;
}

QByteArray smallJpeg(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    return bytes;
}

} // namespace

TEST(CameraNetFormat, ResolutionText)
{
    struct Case
    {
        const char *value;
        bool ok;
        int width, height;
    };
    const Case cases[] = {
        {"1920x1080@30", true, 1920, 1080},
        {"640x480@", true, 640, 480},
        {"1920x1080", false, 0, 0},
        {"1920x1080x3@30", false, 0, 0},
        {"widexhigh@30", true, 0, 0},
        {"@30", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case &c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(CameraNetFormat::parseResolution(QString::fromLatin1(c.value), w, h), c.ok) << c.value;
        EXPECT_EQ(w, c.width) << c.value;
        EXPECT_EQ(h, c.height) << c.value;
    }
}

TEST(CameraNetFormat, LargestStreamOfTheConfig)
{
    struct Case
    {
        const char *name;
        const char *json;
        bool hasStreams;
        int width, height;
    };
    // Both equal areas are 1,440,000 pixels. QJsonObject keeps its keys sorted, so "a" comes first
    // although "b" is written first.
    const Case cases[] = {
        {"largest of three",
         R"({"Stream":{"a":{"resolution":{"value":"640x480@30"}},"b":{"resolution":{"value":"1920x1080@30"}},)"
         R"("c":{"resolution":{"value":"1280x720@60"}}}})",
         true, 1920, 1080},
        {"equal areas keep the first key",
         R"({"Stream":{"b":{"resolution":{"value":"1500x960@30"}},"a":{"resolution":{"value":"1600x900@30"}}}})", true,
         1600, 900},
        {"skipped forms", R"({"Stream":{"a":{"resolution":{"value":"1920x1080"}},"b":{"resolution":{"value":"1x2x3@4"}}}})",
         true, 0, 0},
        {"no numbers never win", R"({"Stream":{"a":{"resolution":{"value":"axb@1"}},"b":{"resolution":{"value":"8x6@1"}}}})",
         true, 8, 6},
        {"a value that is no string", R"({"Stream":{"a":{"resolution":{"value":1920}}}})", true, 0, 0},
        {"no Stream", R"({"Camera":{}})", false, 0, 0},
        {"not JSON", "<html>", false, 0, 0},
        {"a JSON array", "[1,2]", false, 0, 0},
    };
    for (const Case &c : cases) {
        // Starting from -1 shows that both sizes are set to 0 even when the call returns false.
        int w = -1, h = -1;
        EXPECT_EQ(CameraNetFormat::largestStream(QByteArray(c.json), w, h), c.hasStreams) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
    }
}

TEST(CameraNetFormat, PicturesAreDecodedOnlyWithinTheirBound)
{
    EXPECT_EQ(CameraNetFormat::decodeBounded(smallJpeg(12, 9)).size(), QSize(12, 9));
    EXPECT_TRUE(CameraNetFormat::decodeBounded(QByteArray()).isNull());
    EXPECT_TRUE(CameraNetFormat::decodeBounded("garbage, not a picture").isNull());
    // 20000 x 20000 is 400 million pixels: refused from its header, before any allocation.
    EXPECT_TRUE(CameraNetFormat::decodeBounded(pngHeaderOnly(20000, 20000)).isNull());
    // The result is left open here: a cut JPEG may give a partial picture or none.
    const QByteArray truncated = smallJpeg(40, 30).left(200);
    EXPECT_NO_FATAL_FAILURE(CameraNetFormat::decodeBounded(truncated));
}
