// Outside workbooks through the zip container and XML readers of the .xlsx back end, from
// memory: damaged archives, lying entry sizes, deep or entity-laden XML, odd cell references.
// Nothing may crash, and what the reader lists must agree with its own counts.
#include "filesystem/impl/XlsxReaderImpl.h"
#include "filesystem/impl/XlsxXml.h"
#include "log/LogMgr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Counts the nesting it sees; the reader must stop before 256 is passed.
struct DepthProbe : utils::XlsxXml::Handler
{
    int depth = 0;
    void start(const char *, const char **) override
    {
        if (++depth > utils::XlsxXml::maxDepth)
            std::abort();
    }
    void end(const char *) override { --depth; }
    void text(const char *, int length) override
    {
        if (length < 0)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    LogMgr::instance()->setLogLevel(static_cast<LogLevel>(LogLevel_Error + 1));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DepthProbe probe;
    (void)utils::XlsxXml::parse(std::string(reinterpret_cast<const char *>(data), size), probe);

    utils::XlsxReaderImpl reader;
    if (reader.openBuffer(data, size) != SdkError_Ok)
        return 0;
    const std::size_t sheets = reader.worksheets().size();
    for (std::size_t s = 0; s < sheets && s < 8; ++s) {
        if (reader.setActiveWorksheet(s) != SdkError_Ok)
            continue;
        if (reader.maxRows() < 2 || reader.maxCols() < 2)
            std::abort();
        for (std::size_t r = 0; r < 64; ++r) {
            if (reader.rowContent(r).size() != reader.rowColCount(r))
                std::abort();
            if (reader.colContent(r).size() != reader.colRowCount(r))
                std::abort();
            (void)reader.cellContent(r % 8, r);
        }
    }
    reader.close();
    return 0;
}
