#pragma once

#include <string>

// Sends standard output to a scratch file while it lives; text() returns what was printed.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    std::string text();

private:
    void restore();

    int m_saved = -1;
    int m_file = -1;
};
