#include "log/LogTxtFile.h"

#include "filesystem/File.h"
#include "string/JsonObject.h"
#include "time/TimeDate.h"

#include <cstdio>
#include <new>

namespace {

utils::path logTxtDefaultDirectory() { return utils::path::currentFolder().join(std::string("logs")); }

} // namespace

LogTxtFile::LogTxtFile()
    : LogSvc(LogType_TextFile, defaultTimeFormat(), defaultLevelSign()),
      m_directory(logTxtDefaultDirectory()),
      m_currentFile(todayFile())
{
}

LogTxtFile::LogTxtFile(const LogTxtFile &other)
    : LogSvc(other),
      m_directory(other.m_directory),
      m_currentFile(other.m_currentFile),
      m_realtimeWrite(other.m_realtimeWrite)
{
}

LogTxtFile &LogTxtFile::operator=(const LogTxtFile &other)
{
    if (this != &other) {
        stopSvc();
        LogSvc::operator=(other);
        m_directory = other.m_directory;
        m_currentFile = other.m_currentFile;
        m_realtimeWrite = other.m_realtimeWrite;
    }
    return *this;
}

LogTxtFile::~LogTxtFile() { stopSvc(); }

utils::path LogTxtFile::todayFile() const { return m_directory.join(utils::TimeDate::getTodayLocal() + ".txt"); }

SdkError LogTxtFile::loadFromJson(const utils::JsonObject &json)
{
    std::string directory;
    if (json.get("directory", directory) == SdkError_Ok)
        m_directory = utils::path(directory);
    else
        m_directory = logTxtDefaultDirectory();
    m_currentFile = todayFile();
    bool realtime = true;
    m_realtimeWrite = json.get("realtimeWrite", realtime) == SdkError_Ok ? realtime : true;
    return SdkError_Ok;
}

SdkError LogTxtFile::saveToJson(utils::JsonObject &json)
{
    const SdkError rc = json.set("directory", m_directory.getPathA());
    if (rc != SdkError_Ok)
        return rc;
    return json.set("realtimeWrite", m_realtimeWrite);
}

SdkError LogTxtFile::startSvc()
{
    if (!m_file) {
        m_file.reset(new (std::nothrow) utils::file());
        if (!m_file)
            return SdkError_NoMemory;
    }
    if (!m_directory.isExist() && !m_directory.mkdir())
        return SdkError_OpenFailed;
    if (m_file->isOpen())
        return SdkError_Ok;
    return m_file->open(m_currentFile, utils::AppendText);
}

bool LogTxtFile::isStart() { return m_file != nullptr; }

void LogTxtFile::startWrite(LogLevel level, const char *module)
{
    if (!m_file)
        return;
    m_currentLevel = level;
    utils::path today = todayFile();
    if (today == m_currentFile) {
        if (m_realtimeWrite && m_file->open(m_currentFile, utils::AppendText) != SdkError_Ok)
            return;
    } else {
        m_file->close();
        if (m_file->open(today, utils::AppendText) != SdkError_Ok)
            return;
        m_currentFile = std::move(today);
    }
    const std::string head = lineHead(level, module);
    m_file->write(head.data(), head.size());
}

SdkError LogTxtFile::write(const char *data, std::size_t length)
{
    if (!m_file) {
        std::fwrite(data, 1, length, stdout);
        return SdkError_NotStarted;
    }
    return m_file->write(data, length);
}

void LogTxtFile::finishWrite()
{
    if (!m_file) {
        std::printf("\n");
        return;
    }
    m_file->write('\n');
    if (m_realtimeWrite)
        m_file->close();
}

SdkError LogTxtFile::stopSvc()
{
    m_file.reset();
    return SdkError_Ok;
}
