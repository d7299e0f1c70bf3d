#pragma once

#include <string>

#include <unistd.h>

// Sends standard output (or another descriptor, such as standard error) to a scratch file
// while it lives; text() returns what was printed.
class StdoutCapture
{
public:
    explicit StdoutCapture(int fd = STDOUT_FILENO);
    ~StdoutCapture();
    std::string text();

private:
    void restore();

    int m_fd;
    int m_saved = -1;
    int m_file = -1;
};
