// Test entry point: one Qt application object for the whole program, as the real program has;
// none for tests that run the program's own start-up, which makes it.
#include <gtest/gtest.h>

#include <QByteArray>

#ifdef ZT_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#elif !defined(ZT_TEST_BARE)
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
#ifndef ZT_TEST_BARE
    TestApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
