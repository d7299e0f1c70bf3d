/*
 * Tests the camera layer without a camera: the base class, the V4L2 library on a made-up device
 * folder, and the scripted source that plays pictures from files. A library is loaded and
 * initialised first, and the context it returns goes into the later calls. Pictures are handed
 * over as opaque tokens, which a frame slot exchanges for an image once. The last test covers the
 * signal that tells of waking from sleep.
 */
#include "CaptureFrameSlot.h"
#include "CaptureLibrary_Source.h"
#include "CaptureLibrary_V4L2.h"
#include "SystemResume.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>

TEST(CaptureLibrary, RecordLayoutsAreTheLibraryOnes)
{
    // These offsets are a binary contract: inserting or reordering a field shifts the later ones,
    // and code that reads the records by position would then pick up wrong values without any
    // compile error.
    EXPECT_EQ(offsetof(CaptureControl, value), 4u);
    EXPECT_EQ(offsetof(CaptureControl, minimum), 8u);
    EXPECT_EQ(offsetof(CaptureControl, maximum), 12u);
    EXPECT_EQ(offsetof(CaptureControl, mode), 24u);
    // Index times record size gives the byte position of the exposure record, so this fails if
    // either of the two changes alone.
    EXPECT_EQ(CaptureExposureRecord * sizeof(CaptureControl), 392u);
    EXPECT_EQ(offsetof(CaptureType, fps), 8u);
    EXPECT_EQ(offsetof(CaptureMessage, text), 8u);
}

TEST(CaptureLibrary, TheDefaultsMeanNotLoaded)
{
    CaptureLibrary none;
    EXPECT_FALSE(none.versionSupported());
    EXPECT_FALSE(none.load());
    // Every default answers with null, zero or false, so a caller can use the base class as a
    // library that is absent.
    EXPECT_EQ(none.CAP_InitCaptureLib(0, nullptr, nullptr), nullptr);
    EXPECT_EQ(none.CAP_GetDeviceList(nullptr), nullptr);
    EXPECT_EQ(none.CAP_GetCaptureTypeCount(nullptr, nullptr), 0u);
    EXPECT_FALSE(none.CAP_TakePhoto(nullptr, nullptr, nullptr));
    EXPECT_TRUE(none.CAP_HandleCaptureEvent(nullptr, nullptr).isNull());
}

TEST(CaptureLibrary, AFolderWithoutCaptureNodesHasNoDeviceList)
{
    QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    // Named like a capture node, so the name alone does not rule it out.
    QFile notANode(dev.filePath(QStringLiteral("video0")));
    ASSERT_TRUE(notANode.open(QIODevice::WriteOnly)); // a plain file answers no V4L2 query
    notANode.close();
    CaptureLibrary_V4L2 lib(dev.path());
    EXPECT_TRUE(lib.versionSupported());
    EXPECT_TRUE(lib.load());
    // Initialising succeeds even without any camera; that there is none shows only in the device
    // list.
    void *ctx = lib.CAP_InitCaptureLib(0, [](int, void *, void *) {}, nullptr);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(lib.CAP_GetDeviceList(ctx), nullptr);
    EXPECT_FALSE(lib.CAP_InitCaptureDevice(ctx, nullptr, 0));
    EXPECT_FALSE(lib.CAP_StartPreview(ctx)) << "nothing is open";
    // The token 1 was never given out. It must be looked up and not followed as a pointer, which
    // would crash.
    EXPECT_TRUE(lib.CAP_HandleCaptureEvent(ctx, reinterpret_cast<void *>(1)).isNull());
    lib.CAP_DeinitCaptureLib(ctx);
}

TEST(CaptureLibrary, NamesAreCutToTheBuffer)
{
    struct Case
    {
        const char *text;
        int size;
        const char16_t *expected;
    };
    const Case cases[] = {
        {"USB Camera", 256, u"USB Camera"},
        {"USB Camera", 4, u"USB"},
        {"", 8, u""},
    };
    for (const Case &c : cases) {
        char16_t buffer[256];
        // Filled with a visible character, so that a missing terminator shows up as extra text and
        // does not pass because the memory happened to be zero.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        ASSERT_TRUE(CaptureLibrary_V4L2::copyToBuffer(QString::fromLatin1(c.text), buffer, c.size));
        EXPECT_EQ(QString::fromUtf16(buffer), QString::fromUtf16(c.expected)) << c.text << " in " << c.size;
    }
    char16_t one[1];
    // With size 0 there is no room even for the terminator, so the call must refuse and leave the
    // buffer alone.
    EXPECT_FALSE(CaptureLibrary_V4L2::copyToBuffer(QStringLiteral("x"), one, 0));
}

TEST(CaptureFrameSlot, ATokenFindsOnlyItsOwnFrame)
{
    CaptureFrameSlot slot;
    // OpenCV takes rows before columns and stores blue first: 4 rows by 6 columns become a QSize
    // of 6 by 4, and (0, 0, 255) is pure red.
    cv::Mat red(4, 6, CV_8UC3, cv::Scalar(0, 0, 255));
    void *first = slot.putDecoded(red);
    // The slot keeps one frame. Storing the second makes the first token worthless, so a late
    // event cannot fetch a picture that belongs to another.
    void *second = slot.putDecoded(red);
    EXPECT_TRUE(slot.take(first).isNull()) << "replaced by a newer frame";
    const QImage picture = slot.take(second);
    ASSERT_EQ(picture.size(), QSize(6, 4));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(255, 0, 0)) << "BGR becomes RGB";
    EXPECT_TRUE(slot.take(second).isNull()) << "taken once";

    // Starts with the two bytes that open a JPEG, so the failure comes from decoding and not from
    // an unknown token.
    void *gone = slot.putEncoded(QByteArray("\xff\xd8 not really a picture"));
    EXPECT_TRUE(slot.take(gone).isNull()) << "bytes that do not decode give nothing";
    void *cleared = slot.putDecoded(red);
    slot.clear();
    EXPECT_TRUE(slot.take(cleared).isNull());
    EXPECT_TRUE(slot.take(nullptr).isNull());
}

TEST(CaptureLibrary_Source, PicturesFromAnImageSequence)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int i = 0; i < 2; ++i) {
        // The widths 10 and 11 tell the pictures apart; sizes survive JPEG compression exactly,
        // while colours may not.
        QImage frame(10 + i, 8, QImage::Format_RGB32);
        frame.fill(Qt::blue);
        ASSERT_TRUE(frame.save(dir.filePath(QStringLiteral("frame%1.png").arg(i))));
    }
    CaptureLibrary_Source source;
    source.picturePattern = dir.filePath(QStringLiteral("frame%d.png"));
    QImage a = QImage::fromData(source.nextPictureJpeg());
    QImage b = QImage::fromData(source.nextPictureJpeg());
    // Only frame0 and frame1 exist, so the third request finds no frame2 and has to go back to the
    // first.
    QImage c = QImage::fromData(source.nextPictureJpeg());
    EXPECT_EQ(a.size(), QSize(10, 8));
    EXPECT_EQ(b.size(), QSize(11, 8));
    EXPECT_EQ(c.size(), QSize(10, 8)) << "the sequence starts over";
}

// The camera the program runs with when ZT_CAMERA_SOURCE names a picture sequence.
TEST(CaptureLibrary_Source, PlayingASequenceIsOneCameraOfItsSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage frame(40, 30, QImage::Format_RGB32);
    frame.fill(Qt::white);
    ASSERT_TRUE(frame.save(dir.filePath(QStringLiteral("shot0.png"))));
    const QString pattern = dir.filePath(QStringLiteral("shot%d.png"));
    qputenv("ZT_CAMERA_SOURCE", pattern.toLocal8Bit());
    const std::unique_ptr<CaptureLibrary> system = CaptureLibrary::createSystem();
    // The variable is read while the library is created, so it can go at once. It must be gone
    // before the last check below, which expects the ordinary library.
    qunsetenv("ZT_CAMERA_SOURCE");
    auto *source = dynamic_cast<CaptureLibrary_Source *>(system.get());
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->devices.size(), 1);
    EXPECT_EQ(source->devices.at(0).name, QStringLiteral("Scripted Camera"));
    ASSERT_EQ(source->devices.at(0).types.size(), 2);
    EXPECT_EQ(source->devices.at(0).types.at(0).width, 40);
    EXPECT_EQ(source->devices.at(0).types.at(0).height, 30);
    // The second type offers the picture at half its width, 20 instead of 40.
    EXPECT_EQ(source->devices.at(0).types.at(1).width, 20);
    EXPECT_EQ(source->picturePattern, pattern);
    EXPECT_TRUE(source->frameOnPreview);
    EXPECT_GT(source->previewIntervalMs, 0);
    EXPECT_EQ(dynamic_cast<CaptureLibrary_Source *>(CaptureLibrary::createSystem().get()), nullptr)
        << "without the variable the system's library";
}

TEST(SystemResume, OnlyTheWakeSignalCounts)
{
    SystemResume resume;
    int woke = 0;
    QObject::connect(&resume, &SystemResume::resumed, [&woke] { ++woke; });
    // As logind sends it: true before sleeping, false after waking.
    QMetaObject::invokeMethod(&resume, "prepareForSleep", Q_ARG(bool, true));
    EXPECT_EQ(woke, 0);
    // The signal is delivered directly in this thread, so the counter has changed by the time the
    // call returns.
    QMetaObject::invokeMethod(&resume, "prepareForSleep", Q_ARG(bool, false));
    EXPECT_EQ(woke, 1);
}
