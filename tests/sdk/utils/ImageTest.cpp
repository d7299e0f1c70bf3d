// The image interface of this build: ownership of the implementation, DPI bookkeeping and the
// fixed answers of the operations that touch pixels.
#include "Color.h"
#include "Image.h"
#include "ImageImpl.h"
#include "ImageMatch.h"
#include "ScratchFolder.h"
#include "Vedio.h"
#include "filesystem/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace utils;

TEST(Image, DefaultHasNoPixelsAndTheHighestDpi)
{
    Image image;
    // The default lies above g_maxDPI, so it is a value that the setters below would refuse.
    EXPECT_EQ(image.getDPIX(), 65535);
    EXPECT_EQ(image.getDPIY(), 65535);
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(image.getImpl(), nullptr);
    EXPECT_EQ(image.actualWidth(), 0.0);
    EXPECT_EQ(image.actualHeight(), 0.0);
    EXPECT_EQ(Image::g_maxDPI, 1000);
    EXPECT_EQ(Image::g_maxSize, 65535);
}

TEST(Image, DpiAboveTheLimitIsRefused)
{
    Image image;
    image.setDPI(300, 200);
    // The pair is taken or refused as a whole: 1001 is too large, so the valid 300 for y is
    // dropped as well and 200 stays.
    image.setDPI(1001, 300);
    std::uint16_t x = 0, y = 0;
    image.getDPI(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    // The single setters judge their own axis only, and the limit itself is allowed: 1000 is
    // stored, 1001 is not.
    image.setDPIX(1000);
    image.setDPIY(1001);
    EXPECT_EQ(image.getDPIX(), 1000);
    EXPECT_EQ(image.getDPIY(), 200);
    // Zero is accepted as a DPI. With no pixels, a plain size over DPI would be 0 / 0 and give
    // NaN, so the size must come out as 0.
    image.setDPI(0, 0);
    EXPECT_EQ(image.getDPIX(), 0);
    EXPECT_FALSE(std::isnan(image.actualWidth()));
    EXPECT_EQ(image.actualWidth(), 0.0);
    EXPECT_EQ(image.actualHeight(), 0.0);
}

TEST(Image, CopiesTakeDpiOnlyMovesTakeTheImplementation)
{
    // The raw pointer is kept to compare addresses. The Image built from it owns the object, so
    // this test must not delete it.
    ImageImpl *impl = new ImageImpl;
    Image owner(impl, 300, 150);
    // A copy shares no implementation with its source. Two owners of one pointer would free it
    // twice.
    Image copy(owner);
    EXPECT_EQ(copy.getImpl(), nullptr);
    EXPECT_EQ(copy.getDPIX(), 300);
    EXPECT_EQ(copy.getDPIY(), 150);

    Image moved(std::move(owner));
    EXPECT_EQ(moved.getImpl(), impl);
    // The source must let go of the pointer, or both destructors would free it.
    EXPECT_EQ(owner.getImpl(), nullptr);
    EXPECT_EQ(moved.getDPIY(), 150);

    // Move assignment frees the target's own implementation (the leak checker sees it).
    Image target(new ImageImpl, 1, 1);
    target = std::move(moved);
    EXPECT_EQ(target.getImpl(), impl);
    EXPECT_EQ(target.getDPIX(), 300);

    // Starts with an implementation of its own, so that the assignment can be seen to change the
    // DPI and leave the pointer.
    Image assigned(new ImageImpl, 7, 7);
    assigned = target;
    EXPECT_NE(assigned.getImpl(), nullptr) << "copy assignment keeps its own implementation";
    EXPECT_EQ(assigned.getDPIX(), 300);

    assigned.setImpl(new ImageImpl);
    // The const pointer selects the overload that does not take it. target still owns impl, so
    // storing it here would give it a second owner.
    const ImageImpl *foreign = impl;
    assigned.setImpl(foreign);
    EXPECT_NE(assigned.getImpl(), impl) << "a const implementation is not taken";
    // close() drops the implementation and leaves the object usable: getImpl() then answers null.
    assigned.close();
    EXPECT_EQ(assigned.getImpl(), nullptr);
}

TEST(Image, OpenPassesOnTheMappingError)
{
    Image image;
    ScratchFolder scratch;
    // The missing file is reported as such, while a file that exists gets as far as
    // SdkError_NotSupported. Callers can tell the two apart.
    EXPECT_EQ(image.open(path(scratch.file("missing.png").c_str())), SdkError_NotFound);
    const std::string file = scratch.write("some.png", "not really an image");
    EXPECT_EQ(image.open(path(file.c_str())), SdkError_NotSupported);
}

TEST(Image, OperationsGiveTheirFixedAnswers)
{
    Image image;
    Image other;
    // Each call is wrapped in a function and runs in the loop below, where its name labels a
    // failure. The functions hold references to image and other, which must outlive the vector.
    // Names ending in "into" use the overload that writes to a second image.
    const std::vector<std::pair<const char *, std::function<SdkError()>>> unsupported = {
        {"base64Decode", [&] { return image.base64Decode("QUJD"); }},
        {"adaptiveBrightnessContrast", [&] { return image.adaptiveBrightnessContrast(1.0); }},
        {"adaptiveBrightnessContrast into", [&] { return image.adaptiveBrightnessContrast(other, 1.0); }},
        {"adaptiveGlobalThreshold", [&] { return image.adaptiveGlobalThreshold(Image::adaptiveMethod_Mean); }},
        {"adaptiveLocalThreshold into",
         [&] { return image.adaptiveLocalThreshold(other, Image::adaptiveMethod_Gaussian, 3, 1.0); }},
        {"applyAlphaMask", [&] { return image.applyAlphaMask(other); }},
        {"applyImageMask into", [&] { return image.applyImageMask(other, other); }},
        {"applySMask", [&] { return image.applySMask(other); }},
        {"errorDiffusionDither", [&] { return image.errorDiffusionDither(Image::errorDiffusionType_Jarvis); }},
        {"gammaCorrection into", [&] { return image.gammaCorrection(other, 2.2); }},
        {"orderedDither", [&] { return image.orderedDither(Image::OrderedDitherType_Bayer4); }},
        {"resizeTo", [&] { return image.resizeTo(10, 10); }},
        {"resizeWithDPI into", [&] { return image.resizeWithDPI(other, 300, 300); }},
        {"reverse", [&] { return image.reverse(); }},
        {"rotate into", [&] { return image.rotate(other, 90.0); }},
        {"setAlpha", [&] { return image.setAlpha(50); }},
        {"setBrightnessContrast", [&] { return image.setBrightnessContrast(1, 2); }},
        {"sketch into", [&] { return image.sketch(other); }},
        {"threshold", [&] { return image.threshold(128); }},
        {"toGray", [&] { return image.toGray(); }},
        {"zoomROI into", [&] { return image.zoomROI(other, 0, 0, 1, 1); }},
        {"readFromMemory", [&] { return image.readFromMemory("x", 1); }},
        {"setData", [&] { return image.setData(1, 1, 1, "x"); }},
        {"save", [&] { return image.save(path("/tmp/never-written.png")); }},
    };
    for (const auto &c : unsupported)
        EXPECT_EQ(c.second(), SdkError_NotSupported) << c.first;

    // The argument is judged first: empty text is invalid, while "QUJD" above reaches the fixed
    // answer.
    EXPECT_EQ(image.base64Decode(""), SdkError_InvalidArgument);
    EXPECT_EQ(image.base64Encode("png"), "");
    EXPECT_TRUE(image.writeToMemory("png").empty());
    // Both factories return null, so a caller has to test the pointer before using it.
    EXPECT_EQ(Image::makeImage("/tmp/a.png"), nullptr);
    EXPECT_EQ(Image::makeImage(4, 4, Color::Red), nullptr);
    EXPECT_FALSE(image.isGray());
    EXPECT_EQ(image.colorMode(), ColorMode_None);
    // One sum covers several getters: unsigned values add up to 0 when each of them is 0.
    EXPECT_EQ(image.width() + image.height() + image.channels(), 0u);
    EXPECT_EQ(image.size() + image.bytesPerLine(), 0u);
    EXPECT_EQ(image.data(), nullptr);
    EXPECT_EQ(Image::getDefaultDPI(), 0);
}

TEST(Vedio, CapturesNothing)
{
    // Construction from a device number or a path reports nothing. The refusal shows in the return
    // codes and in isOpen().
    Vedio camera(0);
    Vedio file(path("/tmp/clip.avi"));
    Image frame;
    EXPECT_EQ(camera.open(1), SdkError_NotSupported);
    EXPECT_EQ(file.open(path("/tmp/clip.avi")), SdkError_NotSupported);
    EXPECT_EQ(camera.grab(), SdkError_NotSupported);
    EXPECT_EQ(camera.capture(frame), SdkError_NotSupported);
    EXPECT_EQ(camera.fetch(frame), SdkError_NotSupported);
    EXPECT_FALSE(camera.isOpen());
    EXPECT_FALSE(camera.setFrame(3));
    // No stream means no size and no frames, so a loop over totalFrames() does not run.
    EXPECT_EQ(camera.getFrameWidth() + camera.getFrameHeight() + camera.totalFrames(), 0);
    EXPECT_EQ(camera.getFrameRate(), 0.0);
    EXPECT_EQ(Vedio::getCameraCount(), 0);
}

TEST(ImageMatch, MatchesNothing)
{
    // The implementation handed over here goes through a move and then a copy, and the calls below
    // use the copy at the end of that chain.
    ImageMatch match(new ImageImpl, 300, 300);
    ImageMatch moved(std::move(match));
    ImageMatch copy(moved);
    Image pattern;
    EXPECT_EQ(copy.setImage(pattern), SdkError_NotSupported);
    // The same answer is wanted for a temporary as for a named image.
    EXPECT_EQ(copy.setImage(Image()), SdkError_NotSupported);
    // The null third argument goes with a call that finds nothing.
    EXPECT_FALSE(copy.imageMatch(pattern, 0.5, nullptr));
}
