/*
 * Sends a Cubiio machine's HTTP requests and turns the replies into plain fields that another
 * thread can read. Commands and polls go through get(), uploads through PostFile, and static
 * parsers decode the JSON or HTML bodies. Two timers refresh the status and progress atomics until
 * shuttingDown is set. For position, pause, resume, stop and delete, the result fields are written
 * first and the matching WaitFlag is marked last, so a waiter must see the flag before it reads
 * them.
 */
#include "ProtocolCubiioWorker.h"

#include "Connection_HTTP_Sync.h"
#include "DebugLog.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>

namespace {

QJsonObject cubiioReplyObject(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

} // namespace

void WaitFlag::clear()
{
    QMutexLocker locker(&mutex);
    done.store(false, std::memory_order_release);
}

void WaitFlag::markDone()
{
    QMutexLocker locker(&mutex);
    // The release store pairs with the acquire load in isDone(): plain fields written before
    // markDone() are visible to the thread that sees true.
    done.store(true, std::memory_order_release);
}

// Blocks the calling thread without running its event loop. The flag is tested before the clock,
// so a timeout of 0 still gives one honest look. With 50 the tests fall at about 0, 20, 40 and 60
// ms, so the wait can overrun by one sleep.
bool WaitFlag::wait(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!isDone()) {
        if (timer.elapsed() >= timeoutMs)
            return isDone();
        QThread::msleep(20);
    }
    return true;
}

ProtocolCubiioWorker::ProtocolCubiioWorker()
{
    if (DebugLogging())
        qDebug() << "Worker constructor";
    // As children of the worker, both timers follow it through moveToThread, so their slots run in
    // the worker's thread.
    statusTimer = new QTimer(this);
    statusTimer->setInterval(1000);
    connect(statusTimer, &QTimer::timeout, this, &ProtocolCubiioWorker::fetchStatus);
    progressTimer = new QTimer(this);
    progressTimer->setInterval(500);
    connect(progressTimer, &QTimer::timeout, this, &ProtocolCubiioWorker::fetchProgress);
    statusTimer->start();
    progressTimer->start();
}

ProtocolCubiioWorker::~ProtocolCubiioWorker()
{
    if (DebugLogging())
        qDebug() << "Worker destructor";
    statusTimer->stop();
    progressTimer->stop();
}

// The success flag sits at the top level and the machine flags inside "value":
// {"success":true,"value":{"isBusy":true}} gives ok and busy true, ready and paused false.
ProtocolCubiioWorker::Status ProtocolCubiioWorker::ParseStatus(const QByteArray &body)
{
    const QJsonObject reply = cubiioReplyObject(body);
    const QJsonObject value = reply.value(QStringLiteral("value")).toObject();
    Status s;
    s.ok = reply.value(QStringLiteral("success")).toBool(false);
    s.ready = value.value(QStringLiteral("isReady")).toBool(false);
    s.busy = value.value(QStringLiteral("isBusy")).toBool(false);
    s.paused = value.value(QStringLiteral("isPause")).toBool(false);
    return s;
}

// A job at work that has no progress number yet reads as 0, which stays distinct from the -1 of an
// idle machine or a failed reply.
float ProtocolCubiioWorker::ParseProgress(const QByteArray &body)
{
    const QJsonObject reply = cubiioReplyObject(body);
    if (!reply.value(QStringLiteral("success")).toBool(false))
        return -1.0f;
    const QJsonObject value = reply.value(QStringLiteral("value")).toObject();
    if (!value.value(QStringLiteral("isWorking")).toBool(false))
        return -1.0f;
    return float(value.value(QStringLiteral("progress")).toDouble(0.0));
}

bool ProtocolCubiioWorker::ParseSuccess(const QByteArray &body)
{
    return cubiioReplyObject(body).value(QStringLiteral("success")).toBool(false);
}

void ProtocolCubiioWorker::ParsePosition(const QByteArray &body, float &x, float &y)
{
    const QJsonObject value = cubiioReplyObject(body).value(QStringLiteral("value")).toObject();
    x = float(value.value(QStringLiteral("x")).toDouble(0.0));
    y = float(value.value(QStringLiteral("y")).toDouble(0.0));
}

bool ProtocolCubiioWorker::ParseFileList(const QByteArray &body, QVector<Protocol::FileEntry> &files)
{
    files.clear();
    if (body.startsWith('<')) {
        QXmlStreamReader xml(body);
        // The first element must be ul. For example <ul><li>a</li><li>b</li></ul> gives the
        // entries a and b, with markup nested in an li reduced to its text.
        if (!xml.readNextStartElement() || xml.name() != QLatin1String("ul"))
            return false;
        // A list that breaks off or is not well formed is not the machine's whole list.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("li"))
                files.append({xml.readElementText(QXmlStreamReader::IncludeChildElements).toUtf8(),
                              QByteArray()});
            else
                xml.skipCurrentElement();
        }
        // readNextStartElement() returns false both at the closing ul and on a parse error, so the
        // error state has to be asked for separately.
        if (xml.hasError()) {
            files.clear();
            return false;
        }
        return true;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return false;
    const QJsonObject reply = doc.object();
    if (!reply.contains(QStringLiteral("value"))) {
        const QJsonValue code = reply.value(QStringLiteral("msgCode"));
        return code.isDouble() && code.toDouble() == 0.0;
    }
    const QJsonArray names = reply.value(QStringLiteral("value")).toArray();
    for (const QJsonValue &name : names)
        files.append({name.toString().toUtf8(), QByteArray()});
    return true;
}

// For example mmX 12.5, mmY -3 and speed 20 become x "-12.50", y "3.00" and s "20.0".
QMap<QByteArray, QByteArray> ProtocolCubiioWorker::MoveQuery(float mmX, float mmY, float speed,
                                                             float power)
{
    // The machine's axes run opposite to the program's.
    return {{"x", QByteArray::number(-double(mmX), 'f', 2)},
            {"y", QByteArray::number(-double(mmY), 'f', 2)},
            {"s", QByteArray::number(double(speed), 'f', 1)},
            {"p", QByteArray::number(double(power), 'f', 1)}};
}

QMap<QByteArray, QByteArray> ProtocolCubiioWorker::ExecuteQuery(const QByteArray &filename)
{
    return {{"name", filename}, {"rs", "100"},      {"rp", "100"},       {"height", "0"},
            {"repeat", "1"},    {"dz", "0"},        {"scale", "1"},      {"rotate", "0"},
            {"offset_x", "0"},  {"offset_y", "0"},  {"ref_x", "0"},      {"ref_y", "0"}};
}

// Without a connection the body stays empty, which the parsers read as failure. The reply is still
// used for logging after ReadBody(), so it has to outlive that call.
bool ProtocolCubiioWorker::get(const QByteArray &path, QByteArray &body,
                               const QMap<QByteArray, QByteArray> &query)
{
    body.clear();
    if (connection == nullptr)
        return false;
    QNetworkReply *reply = query.isEmpty() ? connection->Get(path) : connection->Get(path, query);
    const bool ok = Connection_HTTP_Sync::ReadBody(reply, body);
    if (!ok && reply != nullptr && DebugLogging())
        qDebug() << "Got an error" << reply->error();
    return ok;
}

void ProtocolCubiioWorker::fetchStatus()
{
    if (shuttingDown) {
        if (DebugLogging())
            qDebug() << "Fetch Status but shutting down";
        return;
    }
    QByteArray body;
    // A failed request leaves the defaults in place, so an unreachable machine also loses its
    // ready, busy and paused state.
    Status s;
    if (get("status", body))
        s = ParseStatus(body);
    statusOk = s.ok;
    ready = s.ready;
    busy = s.busy;
    paused = s.paused;
}

void ProtocolCubiioWorker::fetchProgress()
{
    if (shuttingDown) {
        if (DebugLogging())
            qDebug() << "Fetch Progress but shutting down";
        return;
    }
    QByteArray body;
    progress = get("progress", body) ? ParseProgress(body) : -1.0f;
}

// positionDone tells that the request has ended, not that it succeeded: an empty body yields 0, 0.
void ProtocolCubiioWorker::fetchPosition()
{
    positionDone.clear();
    QByteArray body;
    get("pos", body);
    if (DebugLogging())
        qDebug() << "Position" << body;
    ParsePosition(body, positionX, positionY);
    positionDone.markDone();
}

void ProtocolCubiioWorker::homeMachine()
{
    QByteArray body;
    get("motor-init", body);
}

void ProtocolCubiioWorker::move(float mmX, float mmY, float speed, float power, bool fromOrigin)
{
    QByteArray body;
    get(fromOrigin ? "motor-moveto" : "motor-move", body, MoveQuery(mmX, mmY, speed, power));
}

void ProtocolCubiioWorker::pauseMachine()
{
    pauseDone.clear();
    QByteArray body;
    get("pause", body);
    if (DebugLogging())
        qDebug() << QJsonDocument::fromJson(body);
    commandOk = ParseSuccess(body);
    // Set at once; the next status poll replaces it with the machine's own report.
    paused = true;
    pauseDone.markDone();
}

void ProtocolCubiioWorker::resumeMachine()
{
    resumeDone.clear();
    QByteArray body;
    get("resume", body);
    if (DebugLogging())
        qDebug() << QJsonDocument::fromJson(body);
    commandOk = ParseSuccess(body);
    paused = false;
    resumeDone.markDone();
}

// commandOk is shared with pause and resume, so it belongs to whichever command ended last. The
// paused flag is left to the next status poll.
void ProtocolCubiioWorker::stopMachine()
{
    stopDone.clear();
    QByteArray body;
    get("stop", body);
    if (DebugLogging())
        qDebug() << QJsonDocument::fromJson(body);
    commandOk = ParseSuccess(body);
    stopDone.markDone();
}

void ProtocolCubiioWorker::uploadFile(QByteArray filename, const QByteArray &fileData)
{
    // Cleared first so that the early return reports failure.
    uploadOk = false;
    if (connection == nullptr)
        return;
    QNetworkReply *reply = connection->PostFile("upload", filename, fileData);
    uploadOk = Connection_HTTP_Sync::ReadBody(reply, lastReplyBody);
    if (DebugLogging())
        qDebug() << "Upload" << lastReplyBody << (reply ? reply->error() : QNetworkReply::UnknownNetworkError);
}

void ProtocolCubiioWorker::executeFile(QByteArray filename)
{
    executeOk = get("g-v", lastReplyBody, ExecuteQuery(filename));
    if (DebugLogging())
        qDebug() << "ExecuteLaserFile" << lastReplyBody;
}

void ProtocolCubiioWorker::deleteFile(QByteArray filename)
{
    deleteDone.clear();
    QByteArray body;
    // The "file" parameter limits the deletion to one file; deleteAllFiles() sends the same path
    // without it. deleteOk means the request was answered, as the body is not parsed.
    deleteOk = get("delete-uploads", body, {{"file", filename}});
    if (DebugLogging())
        qDebug() << "Deletion" << filename << body;
    deleteDone.markDone();
}

void ProtocolCubiioWorker::deleteAllFiles()
{
    QByteArray body;
    deleteOk = get("delete-uploads", body);
    if (DebugLogging())
        qDebug() << "Deletion all" << body;
    deleteDone.markDone();
}

void ProtocolCubiioWorker::getFiles(bool)
{
    QByteArray body;
    const bool answered = get("list-uploads", body);
    if (DebugLogging())
        qDebug() << "List Uploads:" << body;
    // filesValid separates an empty list from a failed request. ParseFileList() clears old entries
    // itself but is skipped when there was no answer, hence the clear below.
    filesValid = answered && ParseFileList(body, files);
    if (!answered)
        files.clear();
}
