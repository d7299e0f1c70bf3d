#include "Protocol_Cubiio.h"

#include "Connection_HTTP_Sync.h"
#include "DebugLog.h"
#include "DeviceProfile.h"
#include "JobParameters.h"
#include "ProtocolCubiioWorker.h"
#include "ProtocolMsgCallback.h"

#include <QDebug>
#include <QFileInfo>
#include <QThread>

#include <cmath>

Protocol_Cubiio::Protocol_Cubiio()
{
    sScale = 255.0f;
    enableUserFinish = false;
}

Protocol_Cubiio::~Protocol_Cubiio()
{
    if (workerThread != nullptr) {
        if (DebugLogging())
            qDebug() << "Shutdown requested";
        if (worker != nullptr)
            worker->shuttingDown = true;
        workerThread->quit();
        workerThread->wait(200);
        // A request in flight holds the worker's thread until it ends.
        if (httpConnection != nullptr)
            httpConnection->abort();
        while (workerThread->isRunning())
            QThread::msleep(20);
        delete workerThread;
        workerThread = nullptr;
        worker = nullptr;
    }
}

QString Protocol_Cubiio::DeviceTypeName()
{
    return QStringLiteral("Cubiio 2");
}

bool Protocol_Cubiio::GetTCPPort(quint16 &port)
{
    port = 80;
    return true;
}

void Protocol_Cubiio::SetConnection(Connection *newConnection)
{
    if (DebugLogging())
        qDebug() << "Setting Cubiio connection to" << newConnection;
    connection = newConnection;
    if (connection != nullptr)
        httpConnection = qobject_cast<Connection_HTTP_Sync *>(connection);
}

bool Protocol_Cubiio::Start()
{
    if (connection == nullptr)
        return false;
    if (workerThread != nullptr)
        return true;
    if (DebugLogging())
        qDebug() << "Cubiio init";
    // The window starts a device off the protocol's thread: a parent of another thread would be
    // refused, so the thread object joins the protocol's thread first.
    workerThread = new QThread;
    workerThread->moveToThread(thread());
    workerThread->setParent(this);
    workerThread->setObjectName(QStringLiteral("Cubiio Worker Thread"));
    worker = new ProtocolCubiioWorker();
    worker->connection = httpConnection;
    worker->moveToThread(workerThread);
    connect(workerThread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &Protocol_Cubiio::positionDataNeeded, worker, &ProtocolCubiioWorker::fetchPosition);
    connect(this, &Protocol_Cubiio::homeMachine, worker, &ProtocolCubiioWorker::homeMachine);
    connect(this, &Protocol_Cubiio::moveNeeded, worker, &ProtocolCubiioWorker::move);
    connect(this, &Protocol_Cubiio::pauseMachine, worker, &ProtocolCubiioWorker::pauseMachine);
    connect(this, &Protocol_Cubiio::resumeMachine, worker, &ProtocolCubiioWorker::resumeMachine);
    connect(this, &Protocol_Cubiio::stopMachine, worker, &ProtocolCubiioWorker::stopMachine);
    connect(this, &Protocol_Cubiio::uploadFile, worker, &ProtocolCubiioWorker::uploadFile,
            Qt::BlockingQueuedConnection);
    connect(this, &Protocol_Cubiio::executeFile, worker, &ProtocolCubiioWorker::executeFile,
            Qt::BlockingQueuedConnection);
    connect(this, &Protocol_Cubiio::deleteFile, worker, &ProtocolCubiioWorker::deleteFile);
    connect(this, &Protocol_Cubiio::deleteAllFiles, worker, &ProtocolCubiioWorker::deleteAllFiles);
    connect(this, &Protocol_Cubiio::getFiles, worker, &ProtocolCubiioWorker::getFiles,
            Qt::BlockingQueuedConnection);
    workerThread->start(QThread::InheritPriority);
    return true;
}

bool Protocol_Cubiio::WorkerPresent() const
{
    return workerThread != nullptr && worker != nullptr;
}

bool Protocol_Cubiio::StreamsGCode() { return false; }
bool Protocol_Cubiio::SupportsStartFrom() { return false; }
bool Protocol_Cubiio::SupportsUserOrigin() { return false; }
bool Protocol_Cubiio::SupportsFinishPosition() { return false; }
bool Protocol_Cubiio::DefaultRelativeZOnly() { return false; }
bool Protocol_Cubiio::SupportsRotary() { return false; }
bool Protocol_Cubiio::GetRotarySettings(bool &, int &, float &, float &) { return false; }
bool Protocol_Cubiio::SetRotarySettings(bool, int, float, float) { return false; }
bool Protocol_Cubiio::GetRotaryEnabled(bool &) { return false; }
bool Protocol_Cubiio::SetRotaryEnabled(bool) { return false; }
bool Protocol_Cubiio::SupportsJogCommand() { return false; }
bool Protocol_Cubiio::HasFileStorage() { return true; }
// There is no command stream to type into.
bool Protocol_Cubiio::HasConsole() { return false; }

bool Protocol_Cubiio::IsConnected()
{
    return WorkerPresent() && worker->statusOk;
}

bool Protocol_Cubiio::IsBusy()
{
    return WorkerPresent() && worker->busy;
}

bool Protocol_Cubiio::CanSend()
{
    return WorkerPresent() && IsConnected() && worker->ready;
}

float Protocol_Cubiio::JobProgress()
{
    return WorkerPresent() && IsConnected() ? worker->progress.load() : -1.0f;
}

float Protocol_Cubiio::JobElapsedTime()
{
    return -1.0f;
}

bool Protocol_Cubiio::MachineState()
{
    return WorkerPresent() && IsConnected() && worker->paused;
}

bool Protocol_Cubiio::Pause()
{
    if (!IsConnected() || !worker->busy || worker->paused)
        return false;
    worker->pauseDone.clear();
    emit pauseMachine();
    return worker->pauseDone.wait(RequestWaitMs) && worker->commandOk;
}

bool Protocol_Cubiio::Resume()
{
    if (!IsConnected() || !worker->busy || !worker->paused)
        return false;
    worker->resumeDone.clear();
    emit resumeMachine();
    return worker->resumeDone.wait(RequestWaitMs) && worker->commandOk;
}

bool Protocol_Cubiio::Stop()
{
    if (!IsConnected() || !worker->busy)
        return false;
    worker->stopDone.clear();
    emit stopMachine();
    return worker->stopDone.wait(RequestWaitMs) && worker->commandOk;
}

// Without a machine that answers, a request would go nowhere and report success.
bool Protocol_Cubiio::Home(float)
{
    if (!IsConnected())
        return false;
    emit homeMachine();
    return true;
}

bool Protocol_Cubiio::GetPosition(float &x, float &y, float &, float &)
{
    if (!IsConnected())
        return false;
    worker->positionDone.clear();
    emit positionDataNeeded();
    if (!worker->positionDone.wait(RequestWaitMs))
        return false;
    // The machine counts from the far corner of the bed.
    const float width = profile != nullptr ? profile->Width : 0.0f;
    const float height = profile != nullptr ? profile->Height : 0.0f;
    x = width - worker->positionX;
    y = height - worker->positionY;
    return true;
}

bool Protocol_Cubiio::MoveTo(float x, float y, float speed, float powerPct, bool absolute)
{
    // The machine takes the numbers as written: no number, or a negative speed, is no move.
    if (!IsConnected() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(speed)
        || speed < 0.0f)
        return false;
    emit moveNeeded(x, y, speed, MovePower(powerPct), absolute);
    return true;
}

bool Protocol_Cubiio::MoveAxes(bool withX, float x, bool withY, float y, float speed,
                               float powerPct, bool absolute)
{
    return MoveTo(withX ? x : 0.0f, withY ? y : 0.0f, speed, powerPct, absolute);
}

// The machine has no Z or rotary axis, no jog and no stream for commands: these answer at once.
bool Protocol_Cubiio::MoveZ(float, float, float, bool) { return false; }
bool Protocol_Cubiio::MoveU(float, float, float, bool) { return false; }
bool Protocol_Cubiio::MoveToXYZ(float, float, float, float, float, float, bool) { return false; }
bool Protocol_Cubiio::Jog(char, float, float) { return false; }
bool Protocol_Cubiio::StopJog(char, float) { return true; } // no jog is ever running
bool Protocol_Cubiio::FocusZ(float) { return false; }
bool Protocol_Cubiio::SendRawCommand(const QByteArray &, bool) { return false; }

bool Protocol_Cubiio::StoreHeadPosition(bool asFinish)
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float u = 0.0f;
    if (!GetPosition(x, y, z, u))
        return false;
    (asFinish ? userFinishX : userOriginX) = x;
    (asFinish ? userFinishY : userOriginY) = y;
    if (asFinish)
        enableUserFinish = true;
    if (profile != nullptr) {
        if (asFinish)
            profile->SetBool("EnableUserFinish", true);
        profile->SetFloat(asFinish ? "UserFinishX" : "UserOriginX", x);
        profile->SetFloat(asFinish ? "UserFinishY" : "UserOriginY", y);
    }
    return true;
}

bool Protocol_Cubiio::SetUserOrigin()
{
    return StoreHeadPosition(false);
}

bool Protocol_Cubiio::SetUserFinish()
{
    return StoreHeadPosition(true);
}

// A frame from the user origin needs the head position of a command stream; the machine only
// ever runs from absolute coordinates.
bool Protocol_Cubiio::ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed,
                                float powerPct, bool keepLaserOn, bool wait)
{
    if (params.originMode != 2 || !IsConnected())
        return false;
    return Protocol_GCode::ShowFrame(bounds, params, speed, powerPct, keepLaserOn, wait);
}

bool Protocol_Cubiio::ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params,
                                     float speed, float powerPct, bool keepLaserOn, bool wait)
{
    if (params.originMode != 2 || !IsConnected())
        return false;
    return Protocol_GCode::ShowTightFrame(outline, params, speed, powerPct, keepLaserOn, wait);
}

QString Protocol_Cubiio::JobFileType()
{
    return QStringLiteral("Cubiio file");
}

QStringList Protocol_Cubiio::JobFileFilters()
{
    return {QStringLiteral("cub"), QStringLiteral("txt")};
}

bool Protocol_Cubiio::ExecuteStored(const QByteArray &name)
{
    if (!WorkerPresent())
        return false;
    emit executeFile(name);
    if (!worker->executeOk)
        PostMessage(tr("The machine did not start the file: %1")
                        .arg(QString::fromUtf8(worker->lastReplyBody.left(200))),
                    ProtocolMsgCallback::MsgError);
    return worker->executeOk;
}

int Protocol_Cubiio::StoreFile(const QByteArray &filename, const QByteArray &data, bool run)
{
    if (!WorkerPresent())
        return TransferFailed;
    emit uploadFile(filename, data);
    if (!worker->uploadOk) {
        PostMessage(tr("The machine did not store the file: %1")
                        .arg(QString::fromUtf8(worker->lastReplyBody.left(200))),
                    ProtocolMsgCallback::MsgError);
        return TransferFailed;
    }
    if (run && !ExecuteStored(filename))
        return TransferFailed;
    return TransferDone;
}

int Protocol_Cubiio::SendJob(const QByteArray &job, int, bool)
{
    return StoreFile(DefaultFileName, job, true);
}

QByteArray Protocol_Cubiio::UploadName() const
{
    QByteArray name = jobTargetName;
    // Without a name of its own every project's upload would replace the one before.
    if (name.isEmpty() && !jobProjectPath.isEmpty()) {
        const QString base = QFileInfo(jobProjectPath).completeBaseName();
        if (!base.isEmpty() && base.compare(QLatin1String("<untitled>"), Qt::CaseInsensitive) != 0)
            name = base.toUtf8() + ".txt";
    }
    // The name travels in a form field and a query: no quote, no line break, no folder.
    for (char &c : name)
        if (uchar(c) < 0x20 || c == '"' || c == '/' || c == '\\' || c == 0x7F)
            c = '_';
    return name.isEmpty() ? QByteArray(DefaultFileName) : name;
}

int Protocol_Cubiio::UploadFile(const QByteArray &data, bool scrambled, bool runAfter)
{
    const QByteArray name = UploadName();
    if (DebugLogging())
        qDebug() << "UploadLaserFile" << scrambled << name;
    storedJobName = name;
    return StoreFile(name, data, runAfter);
}

bool Protocol_Cubiio::ListFiles(QVector<FileEntry> &files, bool withTimes)
{
    if (!IsConnected())
        return false;
    emit getFiles(withTimes);
    files = worker->files;
    return worker->filesValid;
}

bool Protocol_Cubiio::RunFileByName(const QByteArray &name)
{
    return ExecuteStored(name);
}

bool Protocol_Cubiio::DeleteFileByName(const QByteArray &name)
{
    if (!IsConnected())
        return false;
    worker->deleteDone.clear();
    emit deleteFile(name);
    return worker->deleteDone.wait(RequestWaitMs) && worker->deleteOk;
}

bool Protocol_Cubiio::DeleteAllFiles()
{
    if (!IsConnected())
        return false;
    worker->deleteDone.clear();
    emit deleteAllFiles();
    return worker->deleteDone.wait(RequestWaitMs) && worker->deleteOk;
}

QByteArray Protocol_Cubiio::HomeCommand()
{
    return "G28\n";
}

QByteArray Protocol_Cubiio::AbortCommand()
{
    return {};
}

QByteArray Protocol_Cubiio::ToolCommand(bool on, bool)
{
    return on ? "M3\n" : "M5\n";
}

Protocol_GCode_Thread *Protocol_Cubiio::CreateThread()
{
    return nullptr;
}
