/*
 * Passes one buffer through two families of reply parsers: the Cubiio ones get it whole, the xTool
 * ones line by line. Most are static calls that need no object; only HandleLine runs on a thread
 * object, built around a local protocol.
 */
#include "ProtocolCubiioWorker.h"
#include "Protocol_GCode_Thread_XTool.h"
#include "Protocol_XTool.h"

#include <QByteArray>
#include <QList>
#include <QVector>

#include <cstddef>
#include <cstdint>

// Replies of the vendor machines: the Cubiio's JSON and HTML answers, the xTool's status
// reports, model line and status words.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    ProtocolCubiioWorker::ParseStatus(bytes);
    ProtocolCubiioWorker::ParseProgress(bytes);
    ProtocolCubiioWorker::ParseSuccess(bytes);
    float x = 0.0f;
    float y = 0.0f;
    ProtocolCubiioWorker::ParsePosition(bytes, x, y);
    QVector<Protocol::FileEntry> files;
    ProtocolCubiioWorker::ParseFileList(bytes, files);

    Protocol_XTool xtool;
    Protocol_GCode_Thread_XTool thread(&xtool);
    thread.xToolDevice = true;
    // Shared by all lines, so what one reply stores is still there when the next is parsed.
    float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (QByteArray line : bytes.split('\n')) {
        Protocol_GCode_Thread_XTool::ParseReply(line, position);
        QByteArray model;
        Protocol_GCode_Thread_XTool::ParseModelLine(line, model);
        thread.HandleLine(line, false);
    }
    return 0;
}
