#pragma once

namespace utils {

// The pixel storage behind an Image; this build keeps none.
class ImageImpl
{
};

} // namespace utils
