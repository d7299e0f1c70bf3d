#pragma once

#include <QString>

// One report of a protocol thread, queued for the GUI thread: 0 a console line, above 0 an
// alert line, -1 a status text.
struct ProtocolMessage
{
    QString text;
    int kind = 0;
};
