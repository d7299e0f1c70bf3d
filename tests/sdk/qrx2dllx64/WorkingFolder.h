#pragma once

// The working folder of one test: a scratch folder made current, the previous one current
// again afterwards. The board API writes its log below the working folder.
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

class WorkingFolder
{
public:
    WorkingFolder()
    {
        char cwd[4096] = {};
        if (getcwd(cwd, sizeof cwd))
            m_previous = cwd;
        EXPECT_EQ(chdir(m_scratch.path().c_str()), 0) << m_scratch.path();
    }
    ~WorkingFolder()
    {
        if (chdir(m_previous.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << m_previous;
    }
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

    const std::string &path() const { return m_scratch.path(); }

private:
    // Made before the change of folder and removed after the return.
    ScratchFolder m_scratch;
    std::string m_previous;
};
