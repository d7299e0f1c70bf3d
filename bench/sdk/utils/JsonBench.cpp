// Reading and writing a parameter document of about 200 kB through the SDK's JSON values
// against boost.json directly, in the same run. The param library loads and saves every
// record through them; the SDK's mean should stay within 1.2 times boost.json's.
#include "log/LogMgr.h"
#include "string/JsonObject.h"

#include <benchmark/benchmark.h>
#include <boost/json.hpp>

#include <string>

namespace {

// Pens, layers and a position table, as a saved project's parameter document holds them.
const std::string &paramDocument()
{
    // The lambda runs once, on the first call, and later calls return the same string. The
    // benchmarks fetch it before their loops, so building it is never timed.
    static const std::string text = [] {
        std::string t = R"({"info":{"version":"2.0.4758","saved":"20240809T100402","units":"mm"},"pens":[)";
        for (int i = 0; i < 400; ++i) {
            if (i)
                t += ',';
            // std::to_string writes a double with six decimals, so pen 1 gets power 10.370000 and
            // speed 103. The colour is a plain integer that repeats every seven pens: pens 0 and 7
            // both get 0.
            t += R"({"id":)" + std::to_string(i) + R"(,"name":"Pen )" + std::to_string(i)
                + R"(","enabled":true,"power":)" + std::to_string(10.0 + i * 0.37) + R"(,"speed":)"
                + std::to_string(100 + i * 3) + R"(,"frequency":30000,"pulse":0.00012,"passes":1,)"
                + R"("wobble":{"on":false,"width":0.25,"step":0.05},"color":)" + std::to_string(0x102030 * (i % 7)) + "}";
        }
        t += R"(],"path":[)";
        for (int i = 0; i < 4500; ++i) {
            if (i)
                t += ',';
            // Point 0 comes out as [-40.000000,0.333333], so the parsers meet negative and
            // fractional numbers.
            t += "[" + std::to_string(i * 0.013 - 40.0) + "," + std::to_string(1.0 / (i + 3)) + "]";
        }
        t += "]}";
        return t;
    }();
    return text;
}

boost::json::parse_options sdkOptions()
{
    // boost.json's defaults are stricter: they refuse comments, trailing commas and invalid UTF-8.
    // Both boost benchmarks parse with these options.
    boost::json::parse_options options;
    options.max_depth = 64;
    options.allow_comments = true;
    options.allow_trailing_commas = true;
    options.allow_invalid_utf8 = true;
    return options;
}

void BM_SdkJsonParse(benchmark::State &state)
{
    LogMgr::instance()->setLogLevel(LogLevel_Error);
    const std::string &text = paramDocument();
    for (auto _ : state) {
        // A new object for each pass keeps one parse from building on the last. Its construction
        // and destruction are timed, as are those of the boost value in BM_BoostJsonParse.
        utils::JsonObject o{utils::JsonLoad::instance};
        benchmark::DoNotOptimize(o.parser(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_BoostJsonParse(benchmark::State &state)
{
    const std::string &text = paramDocument();
    const boost::json::parse_options options = sdkOptions();
    for (auto _ : state) {
        boost::json::value v = boost::json::parse(text, {}, options);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_SdkJsonStringfy(benchmark::State &state)
{
    utils::JsonObject o{utils::JsonLoad::instance};
    // Parsed once before the loop, so only the writing is timed.
    o.parser(paramDocument());
    for (auto _ : state)
        benchmark::DoNotOptimize(o.stringfy());
}

void BM_BoostJsonSerialize(benchmark::State &state)
{
    const boost::json::value v = boost::json::parse(paramDocument(), {}, sdkOptions());
    // as_object needs an object at the root, which paramDocument's outer braces provide.
    for (auto _ : state)
        benchmark::DoNotOptimize(boost::json::serialize(v.as_object()));
}

} // namespace

BENCHMARK(BM_SdkJsonParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostJsonParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdkJsonStringfy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostJsonSerialize)->Unit(benchmark::kMicrosecond);
