// Writes the main window's form from its tables:
//   make_mainwindow_form <table folder> <form file>
#include "MainWindowFormWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_mainwindow_form <table folder> <form file>\n");
        return 2;
    }
    MainWindowFormWriter writer;
    QByteArray form;
    if (writer.readTables(QString::fromLocal8Bit(argv[1])))
        form = writer.write();
    if (form.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(writer.errorString()));
        return 1;
    }
    // Written whole or not at all, so a failed run never leaves half a form behind.
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(form) != form.size() || !out.flush() || !out.commit()) {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
