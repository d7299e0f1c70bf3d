/*
 * Declares the image class that callers hold by value, with its pixel work hidden behind an owned
 * pointer to a forward-declared type. Callers construct or move an image, adjust its DPI, and
 * check the SdkError that loading, saving and processing return. Processing operations come in two
 * forms: a non-const one for the image itself and a const one that names a separate output image.
 * Queries and drawing calls report no error, so their results must be read with that in mind.
 */
#pragma once

#include "ColorTypes.h"
#include "UtilsExport.h"
#include "debug/SdkError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace utils {

// Forward declarations suffice because these types appear here only as pointers and references.
// Code that creates a Color, path or ImageImpl needs the full definition.
class Color;
class ImageImpl;
class path;

// An image's interface. This build stores no pixels: the processing operations answer
// 0x230002 (not supported), and only the implementation pointer and the DPI values are kept.
class UTILS_API Image
{
public:
    // The three option enums are stored in one byte each and number their values from 0.
    enum adaptiveMethod : std::uint8_t { adaptiveMethod_Mean, adaptiveMethod_Gaussian };
    enum errorDiffusionType : std::uint8_t {
        errorDiffusionType_FloydSteinberg,
        errorDiffusionType_Jarvis,
        errorDiffusionType_Stucki,
        errorDiffusionType_Atkinson,
    };
    enum OrderedDitherType : std::uint8_t { OrderedDitherType_Bayer2, OrderedDitherType_Bayer4, OrderedDitherType_Bayer8 };

    // The limits are defined in Image.cpp, so their values are not visible to code that includes
    // this header, and changing them needs no change here.
    static const std::uint16_t g_maxDPI;
    static const std::uint16_t g_maxSize;

    // Holds no implementation and sets both DPI values to 65535.
    Image();
    // Takes ownership of impl.
    Image(ImageImpl *impl, std::uint16_t dpiX, std::uint16_t dpiY);
    // A copy shares no implementation: only the DPI values go over.
    Image(const Image &other);
    // Takes over the implementation and leaves the source without one; being noexcept, it lets
    // standard containers move images when they grow.
    Image(Image &&other) noexcept;
    // Takes only the DPI values; the target's implementation stays.
    Image &operator=(const Image &other);
    // Deletes the target's old implementation before taking the source's.
    Image &operator=(Image &&other) noexcept;
    ~Image();

    // Deletes the implementation but keeps the DPI values; calling it again is harmless.
    void close();
    // Overload choice decides ownership: a non-const pointer is adopted and must come from new,
    // since the image will delete it.
    void setImpl(ImageImpl *impl);
    // Leaves the image unchanged.
    void setImpl(const ImageImpl *impl);
    // The pointer is borrowed and may be null; callers must not delete it.
    ImageImpl *getImpl();
    const ImageImpl *getImpl() const;

    // Values above g_maxDPI are refused; setDPI stores both or neither.
    void setDPIX(std::uint16_t dpi);
    void setDPIY(std::uint16_t dpi);
    // Refusal is silent, so a caller that needs to know must read the values back.
    void setDPI(std::uint16_t dpiX, std::uint16_t dpiY);
    std::uint16_t getDPIX() const;
    std::uint16_t getDPIY() const;
    // Overwrites both arguments with the stored values, including the 65535 of a default image.
    void getDPI(std::uint16_t &dpiX, std::uint16_t &dpiY) const;
    // Answers 0, whatever setDefaultDPI was given; new images do not consult it.
    static std::uint16_t getDefaultDPI();
    static void setDefaultDPI(std::uint16_t dpi);

    // Millimetres; 0.0 when there is nothing to measure or the DPI is 0.
    double actualWidth() const;
    // Uses the vertical DPI, while the width uses the horizontal one, so the two scales may
    // differ.
    double actualHeight() const;

    // The mapping's error when the file cannot be mapped, else 0x230002.
    SdkError open(const path &file);
    // 0x210001 for an empty text, else 0x230002.
    SdkError base64Decode(const std::string &text);
    // Encodes what writeToMemory returns for the same format, so that method decides the content.
    std::string base64Encode(const std::string &format) const;
    // Returns an empty vector instead of an error code, so emptiness is the only sign of failure.
    std::vector<unsigned char> writeToMemory(const std::string &format) const;
    SdkError readFromMemory(const void *data, std::size_t size);
    SdkError setData(unsigned int width, unsigned int height, unsigned int channels, const void *data);
    SdkError save(const path &file) const;

    // Both factories return an empty pointer rather than throwing or giving an empty image.
    static std::shared_ptr<Image> makeImage(const std::string &file);
    static std::shared_ptr<Image> makeImage(unsigned int width, unsigned int height, const Color &fill);

    bool isGray() const;
    color_modes colorMode() const;
    // Answers true whether or not an implementation is set, so it says nothing about getImpl.
    bool empty() const;
    unsigned int width() const;
    unsigned int height() const;
    unsigned int channels() const;
    std::size_t size() const;
    std::size_t bytesPerLine() const;
    // Null, in step with a size of 0.
    const unsigned char *data() const;

    // Clearing and drawing leave the image as it is and give the caller no sign of that.
    void clear();
    void drawLine(int x1, int y1, int x2, int y2, const Color &color);
    void drawPoint(int x, int y, const Color &color);

    // The const overloads leave out unwritten, so its state after a call tells nothing about
    // success; test the code returned.
    SdkError adaptiveBrightnessContrast(double clipPercent);
    SdkError adaptiveBrightnessContrast(Image &out, double clipPercent) const;
    SdkError adaptiveGlobalThreshold(adaptiveMethod method);
    SdkError adaptiveGlobalThreshold(Image &out, adaptiveMethod method) const;
    SdkError adaptiveLocalThreshold(adaptiveMethod method, int blockSize, double offset);
    SdkError adaptiveLocalThreshold(Image &out, adaptiveMethod method, int blockSize, double offset) const;
    SdkError applyAlphaMask(const Image &mask);
    SdkError applyAlphaMask(Image &out, const Image &mask) const;
    SdkError applyImageMask(const Image &mask);
    SdkError applyImageMask(Image &out, const Image &mask) const;
    SdkError applySMask(const Image &mask);
    SdkError applySMask(Image &out, const Image &mask) const;
    SdkError errorDiffusionDither(errorDiffusionType type);
    SdkError errorDiffusionDither(Image &out, errorDiffusionType type) const;
    SdkError gammaCorrection(double gamma);
    SdkError gammaCorrection(Image &out, double gamma) const;
    SdkError orderedDither(OrderedDitherType type);
    SdkError orderedDither(Image &out, OrderedDitherType type) const;
    SdkError resizeTo(unsigned int width, unsigned int height);
    SdkError resizeTo(Image &out, unsigned int width, unsigned int height) const;
    SdkError resizeWithDPI(std::uint16_t dpiX, std::uint16_t dpiY);
    SdkError resizeWithDPI(Image &out, std::uint16_t dpiX, std::uint16_t dpiY) const;
    SdkError reverse();
    SdkError reverse(Image &out) const;
    SdkError rotate(double degrees);
    SdkError rotate(Image &out, double degrees) const;
    SdkError setAlpha(unsigned char alpha);
    SdkError setAlpha(Image &out, unsigned char alpha) const;
    SdkError setBrightnessContrast(int brightness, int contrast);
    SdkError setBrightnessContrast(Image &out, int brightness, int contrast) const;
    SdkError sketch();
    SdkError sketch(Image &out) const;
    SdkError threshold(unsigned char level);
    SdkError threshold(Image &out, unsigned char level) const;
    SdkError toGray();
    SdkError toGray(Image &out) const;
    SdkError zoomROI(unsigned int x, unsigned int y, unsigned int width, unsigned int height);
    SdkError zoomROI(Image &out, unsigned int x, unsigned int y, unsigned int width, unsigned int height) const;

private:
    // Owned by this object and null when there is none. No two images may hold the same pointer,
    // since each deletes its own.
    ImageImpl *m_impl;
    // Pixels per inch, 0 to 1000 through the setters; the constructors can store more.
    std::uint16_t m_dpiX;
    std::uint16_t m_dpiY;
};

} // namespace utils
