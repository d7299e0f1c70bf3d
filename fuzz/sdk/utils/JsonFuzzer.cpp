// Parses outside text as a parameter document. Nothing may crash; a text that parses writes
// back as JSON that a strict reader takes (no comments, no trailing commas, no non-finite
// numbers), and reading that again writes the same text.
#include "log/LogMgr.h"
#include "string/JsonArray.h"
#include "string/JsonObject.h"

#include <boost/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Every typed reader on every member; only the answers may differ.
void readAll(const utils::JsonObject &o)
{
    for (const std::string &key : o.keys()) {
        const char *k = key.c_str();
        bool b;
        unsigned char u8;
        int i;
        long long i64;
        unsigned long long u64;
        float f;
        double d;
        char c;
        std::string s;
        o.get(k, b);
        o.get(k, u8);
        o.get(k, i);
        o.get(k, i64);
        o.get(k, u64);
        o.get(k, f);
        o.get(k, d);
        o.get(k, c);
        o.get(k, s);
        utils::JsonArray list{utils::JsonLoad::instance};
        if (o.getJsonArray(k, list) == SdkError_Ok)
            for (std::size_t n = 0; n < list.size() && n < 16; ++n)
                list.get(n, d);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The parser's error lines would flood the run: no line passes level 4.
    LogMgr::instance()->setLogLevel(static_cast<LogLevel>(4));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    utils::JsonObject o{utils::JsonLoad::instance};
    if (o.parser(reinterpret_cast<const char *>(data), size) != SdkError_Ok)
        return 0;
    readAll(o);
    const std::string text = o.stringfy();
    // Strict JSON, less two things the document may carry over from its text: string bytes
    // that are not UTF-8 (kept as they were) and nesting beyond the default 32 levels.
    boost::json::parse_options strict;
    strict.max_depth = 64;
    strict.allow_invalid_utf8 = true;
    boost::json::error_code ec;
    boost::json::parse(text, ec, {}, strict);
    if (ec)
        std::abort();
    utils::JsonObject again{utils::JsonLoad::instance};
    if (again.parser(text) != SdkError_Ok || again.stringfy() != text)
        std::abort();
    return 0;
}
