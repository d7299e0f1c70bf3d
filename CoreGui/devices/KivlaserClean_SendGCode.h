#pragma once

#include <QByteArray>
#include <QWizardPage>

// A page of the lens cleaning wizard that moves the machine: its step decides what it sends
// when it is left with Continue (or Finish) and when it is left with Back.
class KivlaserClean_SendGCode : public QWizardPage
{
    Q_OBJECT

public:
    explicit KivlaserClean_SendGCode(QWidget *parent = nullptr);

    bool validatePage() override;
    void cleanupPage() override;

    // The sequences of a step; empty where the step sends nothing.
    static QByteArray NextSequence(int step);
    static QByteArray BackSequence(int step);

    int step = -1;

private:
    void send(const QByteArray &bytes);
};
