#pragma once

#include <string>
#include <utility>

// One entry of a FileTypes list: patterns such as "*.png;*.jpg", and a label kept beside them.
struct FileExtension
{
    FileExtension(std::string patterns = "", std::string label = "")
        : patterns(std::move(patterns)), label(std::move(label))
    {
    }

    std::string patterns;
    std::string label;
};
