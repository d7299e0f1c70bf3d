/*
 * Manages the lifetime of an image's implementation object and its two DPI values, and gives fixed
 * answers for the rest. The implementation pointer has one owner at a time: moving transfers it,
 * copying leaves it behind, and closing, replacing or destroying deletes it. Size queries return
 * 0, and the physical size is computed from them and the DPI. Operations that would need pixels
 * return SdkError_NotSupported, an empty result or nothing at all, even when an implementation is
 * set.
 */
#include "Image.h"

#include "ImageImpl.h"
#include "algorithm/Base64.h"
#include "filesystem/RoMmFile.h"

#include <utility>

namespace utils {

const std::uint16_t Image::g_maxDPI = 1000;
const std::uint16_t Image::g_maxSize = 65535;

// The starting DPI of 65535 lies above g_maxDPI, so the setters cannot store it again once it has
// been replaced.
Image::Image() : m_impl(nullptr), m_dpiX(65535), m_dpiY(65535) {}

// The DPI values are stored as given, without the limit the setters apply.
Image::Image(ImageImpl *impl, std::uint16_t dpiX, std::uint16_t dpiY) : m_impl(impl), m_dpiX(dpiX), m_dpiY(dpiY) {}

// The copy starts with a null pointer; sharing it would make both destructors delete the same
// object.
Image::Image(const Image &other) : m_impl(nullptr), m_dpiX(other.m_dpiX), m_dpiY(other.m_dpiY) {}

// Emptying the source keeps its destructor from deleting what now belongs to this image. The
// source keeps its DPI values.
Image::Image(Image &&other) noexcept
    : m_impl(std::exchange(other.m_impl, nullptr)), m_dpiX(other.m_dpiX), m_dpiY(other.m_dpiY)
{
}

// The target keeps its own implementation, so nothing is deleted and self-assignment changes
// nothing.
Image &Image::operator=(const Image &other)
{
    m_dpiX = other.m_dpiX;
    m_dpiY = other.m_dpiY;
    return *this;
}

Image &Image::operator=(Image &&other) noexcept
{
    // Without this test a self-move would delete the implementation and then store the dangling
    // pointer again.
    if (this != &other) {
        delete m_impl;
        m_impl = std::exchange(other.m_impl, nullptr);
        m_dpiX = other.m_dpiX;
        m_dpiY = other.m_dpiY;
    }
    return *this;
}

Image::~Image()
{
    // Deleting null does nothing, so closed and moved-from images need no test. ImageImpl.h
    // supplies the complete type that delete needs to run the destructor properly.
    delete m_impl;
}

void Image::close()
{
    delete m_impl;
    // The reset prevents a second delete by the destructor or a repeated close. The DPI values
    // stay.
    m_impl = nullptr;
}

void Image::setImpl(ImageImpl *impl)
{
    // Setting the pointer already held must do nothing, or the line below would delete the object
    // that is about to be kept.
    if (impl == m_impl)
        return;
    delete m_impl;
    // Ownership passes to the image here; a null impl therefore has the same effect as close.
    m_impl = impl;
}

// A pointer to const is ignored: the current implementation stays and the caller keeps ownership
// of the argument.
void Image::setImpl(const ImageImpl *) {}

// The image still owns the result, which dangles after close, a replacement or the owner's
// destruction.
ImageImpl *Image::getImpl()
{
    return m_impl;
}

const ImageImpl *Image::getImpl() const
{
    return m_impl;
}

void Image::setDPIX(std::uint16_t dpi)
{
    // A larger value is dropped silently, so 1001 leaves the old DPI in place, while 0 is
    // accepted.
    if (dpi <= g_maxDPI)
        m_dpiX = dpi;
}

void Image::setDPIY(std::uint16_t dpi)
{
    if (dpi <= g_maxDPI)
        m_dpiY = dpi;
}

void Image::setDPI(std::uint16_t dpiX, std::uint16_t dpiY)
{
    // Both values are tested before either is stored, so (300, 1001) changes neither.
    if (dpiX <= g_maxDPI && dpiY <= g_maxDPI) {
        m_dpiX = dpiX;
        m_dpiY = dpiY;
    }
}

std::uint16_t Image::getDPIX() const
{
    return m_dpiX;
}

std::uint16_t Image::getDPIY() const
{
    return m_dpiY;
}

void Image::getDPI(std::uint16_t &dpiX, std::uint16_t &dpiY) const
{
    dpiX = m_dpiX;
    dpiY = m_dpiY;
}

std::uint16_t Image::getDefaultDPI()
{
    return 0;
}

// The argument is discarded, so getDefaultDPI still answers 0 afterwards.
void Image::setDefaultDPI(std::uint16_t) {}

namespace {

// Pixels to millimetres; a DPI of 0 would give 0 / 0.
double imageMillimetres(unsigned int pixels, std::uint16_t dpi)
{
    if (pixels == 0 || dpi == 0)
        return 0.0;
    // The cast keeps the division from truncating: 150 pixels at 300 DPI are 0.5 inch, or 12.7 mm,
    // where integers would give 0.
    return pixels / static_cast<double>(dpi) * 25.4;
}

} // namespace

double Image::actualWidth() const
{
    // The width is 0 here, so the helper's first test decides and the result is 0.0 for every DPI.
    return imageMillimetres(width(), m_dpiX);
}

double Image::actualHeight() const
{
    return imageMillimetres(height(), m_dpiY);
}

SdkError Image::open(const path &file)
{
    // The mapping is a local that serves only to report whether the file can be mapped; it ends
    // with this call.
    ro_mmfile map;
    const SdkError err = map.open(file, 0, 0);
    if (err != SdkError_Ok)
        return err;
    return SdkError_NotSupported;
}

SdkError Image::base64Decode(const std::string &text)
{
    // The empty text is refused before decoding, which gives it a code of its own. The decoded
    // bytes are discarded, so they do not influence the result.
    if (text.empty())
        return SdkError_InvalidArgument;
    (void)algorithm::base64::decode(text);
    return SdkError_NotSupported;
}

std::string Image::base64Encode(const std::string &format) const
{
    // The vector comes back empty for every format, so the encoder is given a length of 0.
    const std::vector<unsigned char> bytes = writeToMemory(format);
    return algorithm::base64::encode(bytes.data(), bytes.size());
}

std::vector<unsigned char> Image::writeToMemory(const std::string &) const
{
    return {};
}

// The buffer is not read, and the stored implementation and DPI values stay as they were.
SdkError Image::readFromMemory(const void *, std::size_t)
{
    return SdkError_NotSupported;
}

SdkError Image::setData(unsigned int, unsigned int, unsigned int, const void *)
{
    return SdkError_NotSupported;
}

SdkError Image::save(const path &) const
{
    return SdkError_NotSupported;
}

// The pointer returned is empty, so callers must test it before use.
std::shared_ptr<Image> Image::makeImage(const std::string &)
{
    return {};
}

std::shared_ptr<Image> Image::makeImage(unsigned int, unsigned int, const Color &)
{
    return {};
}

bool Image::isGray() const
{
    return false;
}

color_modes Image::colorMode() const
{
    return ColorMode_None;
}

// The answer does not depend on m_impl: an image given an implementation still reports empty.
bool Image::empty() const
{
    return true;
}

unsigned int Image::width() const
{
    return 0;
}

unsigned int Image::height() const
{
    return 0;
}

unsigned int Image::channels() const
{
    return 0;
}

std::size_t Image::size() const
{
    return 0;
}

std::size_t Image::bytesPerLine() const
{
    return 0;
}

// Null matches the size of 0; callers must not read through it.
const unsigned char *Image::data() const
{
    return nullptr;
}

// Unlike close, this keeps the implementation.
void Image::clear() {}

void Image::drawLine(int, int, int, int, const Color &) {}

void Image::drawPoint(int, int, const Color &) {}

// From here on each operation comes as a pair, one for the image itself and one with an output
// image. Neither form touches its arguments, so an output image keeps its earlier state after the
// call.
SdkError Image::adaptiveBrightnessContrast(double) { return SdkError_NotSupported; }
SdkError Image::adaptiveBrightnessContrast(Image &, double) const { return SdkError_NotSupported; }
SdkError Image::adaptiveGlobalThreshold(adaptiveMethod) { return SdkError_NotSupported; }
SdkError Image::adaptiveGlobalThreshold(Image &, adaptiveMethod) const { return SdkError_NotSupported; }
SdkError Image::adaptiveLocalThreshold(adaptiveMethod, int, double) { return SdkError_NotSupported; }
SdkError Image::adaptiveLocalThreshold(Image &, adaptiveMethod, int, double) const { return SdkError_NotSupported; }
SdkError Image::applyAlphaMask(const Image &) { return SdkError_NotSupported; }
SdkError Image::applyAlphaMask(Image &, const Image &) const { return SdkError_NotSupported; }
SdkError Image::applyImageMask(const Image &) { return SdkError_NotSupported; }
SdkError Image::applyImageMask(Image &, const Image &) const { return SdkError_NotSupported; }
SdkError Image::applySMask(const Image &) { return SdkError_NotSupported; }
SdkError Image::applySMask(Image &, const Image &) const { return SdkError_NotSupported; }
SdkError Image::errorDiffusionDither(errorDiffusionType) { return SdkError_NotSupported; }
SdkError Image::errorDiffusionDither(Image &, errorDiffusionType) const { return SdkError_NotSupported; }
SdkError Image::gammaCorrection(double) { return SdkError_NotSupported; }
SdkError Image::gammaCorrection(Image &, double) const { return SdkError_NotSupported; }
SdkError Image::orderedDither(OrderedDitherType) { return SdkError_NotSupported; }
SdkError Image::orderedDither(Image &, OrderedDitherType) const { return SdkError_NotSupported; }
SdkError Image::resizeTo(unsigned int, unsigned int) { return SdkError_NotSupported; }
SdkError Image::resizeTo(Image &, unsigned int, unsigned int) const { return SdkError_NotSupported; }
SdkError Image::resizeWithDPI(std::uint16_t, std::uint16_t) { return SdkError_NotSupported; }
SdkError Image::resizeWithDPI(Image &, std::uint16_t, std::uint16_t) const { return SdkError_NotSupported; }
SdkError Image::reverse() { return SdkError_NotSupported; }
SdkError Image::reverse(Image &) const { return SdkError_NotSupported; }
SdkError Image::rotate(double) { return SdkError_NotSupported; }
SdkError Image::rotate(Image &, double) const { return SdkError_NotSupported; }
SdkError Image::setAlpha(unsigned char) { return SdkError_NotSupported; }
SdkError Image::setAlpha(Image &, unsigned char) const { return SdkError_NotSupported; }
SdkError Image::setBrightnessContrast(int, int) { return SdkError_NotSupported; }
SdkError Image::setBrightnessContrast(Image &, int, int) const { return SdkError_NotSupported; }
SdkError Image::sketch() { return SdkError_NotSupported; }
SdkError Image::sketch(Image &) const { return SdkError_NotSupported; }
SdkError Image::threshold(unsigned char) { return SdkError_NotSupported; }
SdkError Image::threshold(Image &, unsigned char) const { return SdkError_NotSupported; }
SdkError Image::toGray() { return SdkError_NotSupported; }
SdkError Image::toGray(Image &) const { return SdkError_NotSupported; }
SdkError Image::zoomROI(unsigned int, unsigned int, unsigned int, unsigned int) { return SdkError_NotSupported; }
SdkError Image::zoomROI(Image &, unsigned int, unsigned int, unsigned int, unsigned int) const { return SdkError_NotSupported; }

} // namespace utils
