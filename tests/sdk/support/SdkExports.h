#pragma once

// What an SDK library's exports test needs: the names a built library defines, less those it
// defines only because it uses the standard library or Boost, and the committed list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace sdkexports {

inline std::string runCommand(const std::string &command)
{
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

inline std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Instances of standard-library and Boost templates, and the function-type typeinfo the
// sanitizer build adds, are no part of a library's interface.
inline bool isForeignName(const std::string &name)
{
    static const char *const prefixes[] = {"typeinfo name for ", "typeinfo for ", "vtable for ", "VTT for ",
                                           "guard variable for "};
    std::string rest = name;
    bool typeInfo = false;
    for (const char *prefix : prefixes) {
        const std::string p = prefix;
        if (rest.compare(0, p.size(), p) == 0) {
            typeInfo = p.compare(0, 8, "typeinfo") == 0;
            rest = rest.substr(p.size());
            break;
        }
    }
    if (typeInfo && rest.find('(') != std::string::npos)
        return true;
    // An unoptimised build also emits templates whose return type is a "decltype (…)".
    if (rest.compare(0, 9, "decltype ") == 0) {
        std::size_t i = rest.find('(');
        int depth = 0;
        for (; i < rest.size(); ++i) {
            if (rest[i] == '(')
                ++depth;
            else if (rest[i] == ')' && --depth == 0)
                break;
        }
        rest = i + 2 <= rest.size() ? rest.substr(i + 2) : std::string();
    }
    // The qualified name is the last word before the arguments; a return type may precede it.
    const std::string head = rest.substr(0, rest.find_first_of("(<"));
    const std::string entity = head.substr(head.find_last_of(' ') == std::string::npos ? 0 : head.find_last_of(' ') + 1);
    for (const char *ns : {"std::", "boost::", "__gnu_cxx::", "boost_asio_"}) {
        if (entity.compare(0, std::string(ns).size(), ns) == 0)
            return true;
    }
    return false;
}

// The demangled names the shared object defines for its callers, less the foreign ones. With
// `inlineOnly`, only the weak ones whose emission is the compiler's choice (kinds W, V and u:
// inline functions, inline variables, implicit members), which an optimised build may leave out.
inline std::set<std::string> definedNames(const std::string &library, bool inlineOnly = false)
{
    std::set<std::string> defined;
    // nm prints "<address> <kind> <name>".
    const std::regex row(R"([0-9a-f]+ ([A-Za-z]) (.+))");
    for (const std::string &line : splitLines(runCommand("nm -DC --defined-only '" + library + "'"))) {
        std::smatch m;
        if (!std::regex_match(line, m, row) || isForeignName(m[2]))
            continue;
        const char kind = m.str(1)[0];
        if (!inlineOnly || kind == 'W' || kind == 'V' || kind == 'u')
            defined.insert(m[2]);
    }
    return defined;
}

// The lines of an exports list, less comments and blank lines; empty when it cannot be read.
inline std::set<std::string> committedNames(const std::string &listFile)
{
    std::set<std::string> committed;
    std::ifstream list(listFile);
    std::string line;
    while (std::getline(list, line)) {
        if (!line.empty() && line[0] != '#')
            committed.insert(line);
    }
    return committed;
}

// One failure for each name the list has and the library does not define, and for each the
// other way round.
inline void expectDefinedNamesMatchList(const std::string &library, const std::string &listFile)
{
    const std::set<std::string> defined = definedNames(library);
    ASSERT_FALSE(defined.empty()) << library;
    const std::set<std::string> committed = committedNames(listFile);
    ASSERT_FALSE(committed.empty()) << listFile;
    std::vector<std::string> missing;
    std::vector<std::string> unexpected;
    std::set_difference(committed.begin(), committed.end(), defined.begin(), defined.end(), std::back_inserter(missing));
    std::set_difference(defined.begin(), defined.end(), committed.begin(), committed.end(), std::back_inserter(unexpected));
    // An unlisted inline copy is no promise to callers: every build may emit it or not. A listed
    // name must be defined out of line (or by an explicit instantiation) so that every build has it.
    const std::set<std::string> inlineCopies = definedNames(library, true);
    for (const std::string &name : missing)
        ADD_FAILURE() << "listed but not exported: " << name;
    for (const std::string &name : unexpected) {
        if (!inlineCopies.count(name))
            ADD_FAILURE() << "exported but not listed: " << name;
    }
}

} // namespace sdkexports
