#include "StdoutCapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

StdoutCapture::StdoutCapture()
{
    std::fflush(stdout);
    char name[] = "/tmp/zt-stdout-XXXXXX";
    m_file = mkstemp(name);
    if (m_file >= 0) {
        unlink(name);
        m_saved = dup(STDOUT_FILENO);
        dup2(m_file, STDOUT_FILENO);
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
    if (m_saved >= 0) {
        dup2(m_saved, STDOUT_FILENO);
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
