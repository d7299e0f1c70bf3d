#pragma once

#include <QString>

// Points the per-user folders (home, XDG locations, the preferences override) of this test
// program at a temporary folder, so no test touches the real home folder. A death-test child
// process finds its parent's folder through ZT_TEST_HOME and uses the same one.
class TestHome
{
public:
    static QString path(const QString &relative = QString());
};
