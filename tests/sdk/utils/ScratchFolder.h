/*
 * Gives a test its own folder with helpers to name, fill and read files in it, and deletes the
 * whole tree when the object ends.
 */
#pragma once

// A fresh folder under a base (default /tmp) for one test, removed with all it holds.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string &base = "/tmp")
    {
        // mkdtemp replaces the six X in place, so it needs a writable string of its own.
        std::string pattern = base + "/zt-sdk-XXXXXX";
        if (mkdtemp(&pattern[0]))
            m_path = pattern;
        EXPECT_FALSE(m_path.empty()) << "no scratch folder under " << base;
    }
    ~ScratchFolder()
    {
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        boost::system::error_code ec;
        if (!m_path.empty())
            boost::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }

    std::string write(const std::string &name, const std::string &bytes) const
    {
        const std::string full = file(name);
        std::ofstream(full, std::ios::binary | std::ios::trunc) << bytes;
        return full;
    }

    // A file that cannot be opened reads as empty text, just like an empty one.
    static std::string read(const std::string &full)
    {
        std::ifstream in(full, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};
