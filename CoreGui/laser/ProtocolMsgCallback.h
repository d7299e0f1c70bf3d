#pragma once

#include <QString>

// Where a protocol hands text lines for the user. Protocol worker threads call it from their own
// thread, so every implementation must be thread-safe.
class ProtocolMsgCallback
{
public:
    // Kinds of a posted line: a status line, a console line, the explanation of an error, and an
    // error, alarm or warning line.
    enum Kind { MsgStatus = -1, MsgNormal = 0, MsgDetail = 1, MsgError = 2 };

    virtual ~ProtocolMsgCallback() = default;
    virtual void PostMessage(const QString &text, int kind) = 0;
};
