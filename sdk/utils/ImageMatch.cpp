/*
 * Passes construction, copying and moving on to the held image and declines the matching itself.
 */
#include "ImageMatch.h"

#include <utility>

ImageMatch::ImageMatch() = default;

ImageMatch::ImageMatch(utils::ImageImpl *impl, std::uint16_t dpiX, std::uint16_t dpiY) : m_image(impl, dpiX, dpiY) {}

// The copied image brings its DPI values but no implementation.
ImageMatch::ImageMatch(const ImageMatch &other) = default;

ImageMatch::ImageMatch(ImageMatch &&other) noexcept : m_image(std::move(other.m_image)) {}

ImageMatch &ImageMatch::operator=(const ImageMatch &other) = default;

ImageMatch &ImageMatch::operator=(ImageMatch &&other) noexcept
{
    // Self-assignment is handled by the image's own move assignment.
    m_image = std::move(other.m_image);
    return *this;
}

ImageMatch::~ImageMatch() = default;

SdkError ImageMatch::setImage(const utils::Image &)
{
    return SdkError_NotSupported;
}

SdkError ImageMatch::setImage(utils::Image &&)
{
    return SdkError_NotSupported;
}

// The output pointer is not touched, so null is acceptable.
bool ImageMatch::imageMatch(const utils::Image &, double, utils::Image *)
{
    return false;
}
