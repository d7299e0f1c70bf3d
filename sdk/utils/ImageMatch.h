#pragma once

#include "Image.h"
#include "UtilsExport.h"
#include "debug/SdkError.h"

#include <cstdint>

// Template matching over an image; this build matches nothing. It is made, copied and
// destroyed as the Image it holds.
class UTILS_API ImageMatch
{
public:
    ImageMatch();
    ImageMatch(utils::ImageImpl *impl, std::uint16_t dpiX, std::uint16_t dpiY);
    ImageMatch(const ImageMatch &other);
    ImageMatch(ImageMatch &&other) noexcept;
    ImageMatch &operator=(const ImageMatch &other);
    ImageMatch &operator=(ImageMatch &&other) noexcept;
    ~ImageMatch();

    SdkError setImage(const utils::Image &image);
    SdkError setImage(utils::Image &&image);
    bool imageMatch(const utils::Image &pattern, double score, utils::Image *marked);

private:
    utils::Image m_image;
};
