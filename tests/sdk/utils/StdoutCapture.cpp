#include "StdoutCapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

StdoutCapture::StdoutCapture(int fd) : m_fd(fd)
{
    std::fflush(stdout);
    std::fflush(stderr);
    char name[] = "/tmp/zt-stdout-XXXXXX";
    m_file = mkstemp(name);
    if (m_file >= 0) {
        unlink(name);
        m_saved = dup(m_fd);
        dup2(m_file, m_fd);
    }
}

StdoutCapture::~StdoutCapture()
{
    restore();
    if (m_file >= 0)
        close(m_file);
}

void StdoutCapture::restore()
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (m_saved >= 0) {
        dup2(m_saved, m_fd);
        close(m_saved);
        m_saved = -1;
    }
}

std::string StdoutCapture::text()
{
    restore();
    std::string out;
    if (m_file < 0)
        return out;
    char buffer[4096];
    ssize_t n;
    off_t offset = 0;
    while ((n = pread(m_file, buffer, sizeof buffer, offset)) > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
    return out;
}
