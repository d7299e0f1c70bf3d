#pragma once

#include "Protocol_GCode_Thread.h"

#include <QString>

// The streaming thread of GRBL controllers: their status reports and the explanations of their
// error and alarm codes.
class Protocol_GCode_Thread_Grbl : public Protocol_GCode_Thread
{
    Q_OBJECT

public:
    explicit Protocol_GCode_Thread_Grbl(Protocol_GCode_Base *owner);

    void ParseStatusReport(QByteArray line) override;
    void ReportError(QByteArray line) override;
    bool EmptyLinesAnswered() override;

    // The untranslated explanation of an error or alarm code; null when none is listed.
    static const char *ErrorText(int code);
    static const char *AlarmText(int code);
    // The report's state word says the head moves or holds moves still to run (Run, Jog, Hold,
    // Door, Home).
    static bool ReportsMotion(const QByteArray &report);
};

// Reads "Name:x,y[,z[,a]]" into out; false at the first part that is not a number (the parts
// read before it stay written).
bool ParseGrblPositionField(const QString &field, float out[4]);
