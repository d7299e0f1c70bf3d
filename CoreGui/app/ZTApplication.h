#pragma once

#include <QApplication>

// The program's application object. A file the desktop asks it to open is kept for the main
// window in PendingOpenFilePath.
class ZTApplication : public QApplication
{
    Q_OBJECT
public:
    ZTApplication(int &argc, char **argv);

protected:
    bool event(QEvent *event) override;
};
