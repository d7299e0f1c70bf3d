// Reads outside text as a date both ways: ISO and a free format. Neither may crash; the date
// library's exceptions for bad text are the expected answer. A text that reads as a real
// instant writes back to the same instant.
#include "time/TimeDate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    try {
        const utils::TimeDate read = utils::TimeDate::fromISOString(text);
        const std::string written = read.toISOString();
        bool special = written == "not-a-date-time" || written == "+infinity" || written == "-infinity";
        if (!special) {
            const utils::TimeDate again = utils::TimeDate::fromISOString(written);
            if (!(again == read) || again.toISOString() != written)
                std::abort();
        }
    } catch (const std::exception &) {
    }
    for (const char *format : {"%Y-%m-%d %H:%M:%S", "%Y%m%dT%H%M%S%F", "%d %B %Y", "%A %j"}) {
        try {
            const utils::TimeDate read = utils::TimeDate::fromString(format, text);
            (void)read.toTimestamp();
        } catch (const std::exception &) {
        }
    }
    return 0;
}
