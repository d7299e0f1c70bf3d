#include "shape/ContentBasePaths.h"

#include <stdexcept>

ContentBasePaths::ContentBasePaths() = default;
ContentBasePaths::ContentBasePaths(const ContentBasePaths &other) = default;
ContentBasePaths::ContentBasePaths(ContentBasePaths &&other) noexcept = default;
ContentBasePaths &ContentBasePaths::operator=(const ContentBasePaths &other) = default;
ContentBasePaths &ContentBasePaths::operator=(ContentBasePaths &&other) noexcept = default;
ContentBasePaths::~ContentBasePaths() = default;

std::size_t ContentBasePaths::totalCharCount() const
{
    std::size_t count = 0;
    for (const LineBasePaths &line : *this)
        count += line.size();
    return count;
}

ContentBasePaths::Paths ContentBasePaths::merge() const
{
    Paths merged;
    std::size_t count = 0;
    for (const LineBasePaths &line : *this) {
        for (const CharBasePath &ch : line)
            count += ch.charPaths.paths.size();
    }
    merged.paths.reserve(count);
    for (const LineBasePaths &line : *this) {
        for (const CharBasePath &ch : line)
            merged.paths.insert(merged.paths.end(), ch.charPaths.paths.begin(), ch.charPaths.paths.end());
    }
    return merged;
}

ContentBasePaths::Rect &ContentBasePaths::updateRangeFromCharPath()
{
    range = Rect();
    for (LineBasePaths &line : *this)
        range.unite(line.updateRangeFromCharPath());
    return range;
}

ContentBasePaths::Rect &ContentBasePaths::updateRangeFromCharRange()
{
    range = Rect();
    for (LineBasePaths &line : *this)
        range.unite(line.updateRangeFromCharRange());
    return range;
}

ContentBasePaths::Rect &ContentBasePaths::translate(double dx, double dy)
{
    range = Rect();
    for (LineBasePaths &line : *this)
        range.unite(line.translate(dx, dy));
    return range;
}

ContentBasePaths::Rect &ContentBasePaths::transform(const Matrix2d &m)
{
    range = Rect();
    for (LineBasePaths &line : *this)
        range.unite(line.transform(m));
    return range;
}

namespace {

// The first line whose measure is strictly above every earlier one, from a best of 0.
template <typename Measure>
const LineBasePaths &contentPickLine(const ContentBasePaths &content, Measure measure)
{
    if (content.empty())
        throw std::out_of_range("a content without lines has no widest or tallest line");
    const LineBasePaths *best = &content.front();
    double bestValue = 0.0;
    for (const LineBasePaths &line : content) {
        if (measure(line) > bestValue) {
            bestValue = measure(line);
            best = &line;
        }
    }
    return *best;
}

} // namespace

const LineBasePaths &ContentBasePaths::widestLine() const
{
    return contentPickLine(*this, [](const LineBasePaths &line) { return line.range.width; });
}

const LineBasePaths &ContentBasePaths::tallestLine() const
{
    return contentPickLine(*this, [](const LineBasePaths &line) { return line.range.height; });
}
