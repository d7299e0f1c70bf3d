#pragma once

#include <string>

namespace utils {

// One XML part of a workbook through Expat. Names reach the handler without their namespace
// prefix. Nesting past 256 elements stops the parse; Expat's own guard against entity
// amplification stays on.
class XlsxXml
{
public:
    static constexpr int maxDepth = 256;

    struct Handler
    {
        virtual ~Handler() = default;
        virtual void start(const char *name, const char **attributes) = 0;
        virtual void end(const char *name) = 0;
        virtual void text(const char *data, int length) = 0;
        // A handler stops the parse by returning a reason.
        std::string failure;
    };

    // Empty error text on success.
    static std::string parse(const std::string &bytes, Handler &handler);
    // The value of the attribute with this name (prefix ignored); null when absent.
    static const char *attribute(const char **attributes, const char *name);
    static const char *localName(const char *name);
};

} // namespace utils
