/*
 * Parses both texts and walks the two trees side by side, stopping at the first place where they
 * differ. The walk carries a path that starts at $ and grows by .key or [index], so a failure can
 * read "$.items[2].x: 1 vs 2". An empty string means equal all the way up the recursion.
 */
#pragma once

// Compares two JSON texts as records are compared: keys in the same order, numbers by value
// (120 and 120.0 are one number), everything else exactly. The failure names the first
// differing place.
#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <string>

namespace jsonsame {

// Leaves out untouched and returns false when the value is not a number.
inline bool numberOf(const boost::json::value &v, double &out)
{
    if (v.is_double())
        out = v.as_double();
    else if (v.is_int64())
        out = static_cast<double>(v.as_int64());
    else if (v.is_uint64())
        out = static_cast<double>(v.as_uint64());
    else
        return false;
    return true;
}

inline std::string firstDifference(const boost::json::value &a, const boost::json::value &b, const std::string &at)
{
    double x = 0, y = 0;
    // Must come before the kind check: 120 parses as an integer and 120.0 as a double, so their
    // kinds differ though their values match.
    if (numberOf(a, x) && numberOf(b, y))
        return x == y ? std::string() : at + ": " + boost::json::serialize(a) + " vs " + boost::json::serialize(b);
    if (a.kind() != b.kind())
        return at + ": " + boost::json::serialize(a) + " vs " + boost::json::serialize(b);
    if (a.is_object()) {
        const auto &oa = a.as_object();
        const auto &ob = b.as_object();
        auto ia = oa.begin();
        auto ib = ob.begin();
        // Members are paired by position, not looked up by key, so {"a":1,"b":2} against
        // {"b":2,"a":1} fails at key "a" vs "b".
        for (; ia != oa.end() && ib != ob.end(); ++ia, ++ib) {
            if (ia->key() != ib->key())
                return at + ": key \"" + std::string(ia->key()) + "\" vs \"" + std::string(ib->key()) + "\"";
            const std::string d = firstDifference(ia->value(), ib->value(), at + "." + std::string(ia->key()));
            if (!d.empty())
                return d;
        }
        // All shared positions matched, so at most one side has members left: a leftover in a is
        // extra, one in b is missing.
        if (ia != oa.end())
            return at + ": extra key \"" + std::string(ia->key()) + "\"";
        if (ib != ob.end())
            return at + ": missing key \"" + std::string(ib->key()) + "\"";
        return std::string();
    }
    if (a.is_array()) {
        const auto &aa = a.as_array();
        const auto &ab = b.as_array();
        // Checked before the loop, which indexes both arrays by the size of the first.
        if (aa.size() != ab.size())
            return at + ": " + std::to_string(aa.size()) + " vs " + std::to_string(ab.size()) + " entries";
        for (std::size_t i = 0; i < aa.size(); ++i) {
            const std::string d = firstDifference(aa[i], ab[i], at + "[" + std::to_string(i) + "]");
            if (!d.empty())
                return d;
        }
        return std::string();
    }
    // Strings, booleans and nulls of the same kind end up here.
    return a == b ? std::string() : at + ": " + boost::json::serialize(a) + " vs " + boost::json::serialize(b);
}

} // namespace jsonsame

inline testing::AssertionResult jsonSame(const std::string &actual, const std::string &expected)
{
    boost::json::error_code ec;
    // Passing ec makes malformed text a test failure that quotes it, not an exception.
    const boost::json::value a = boost::json::parse(actual, ec);
    if (ec)
        return testing::AssertionFailure() << "not JSON: " << actual;
    const boost::json::value b = boost::json::parse(expected, ec);
    if (ec)
        return testing::AssertionFailure() << "expected text is not JSON: " << expected;
    const std::string d = jsonsame::firstDifference(a, b, "$");
    if (d.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << d << "\n  actual: " << actual;
}
