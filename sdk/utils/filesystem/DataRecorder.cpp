#include "filesystem/DataRecorder.h"

#include "filesystem/RoMmFile.h"
#include "string/CodecInternal.h"

#include <cstdio>

namespace utils {

namespace {

TimeDate recorderWallClock() { return TimeDate(); }

TimeDate (*recorderClock)() = recorderWallClock;

TimeDate recorderNow() { return recorderClock(); }

std::string recorderStamp(const TimeDate &t)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d %02d:%02d:%02d] ", int(t.year()), int(t.month()), int(t.day()),
                  int(t.hour()), int(t.minute()), int(t.second()));
    return stamp;
}

void recorderMoveToToday(TimeDate &moment, const TimeDate &now) { moment.setDate(now.year(), now.month(), now.day()); }

} // namespace

// Set while the library loads.
TimeDate dataRecorder::m_timeLastMark = recorderNow();

void internals_markRecorderLoad() { dataRecorder::m_timeLastMark = recorderNow(); }

namespace internals {
void setRecorderClock(TimeDate (*now)())
{
    recorderClock = now ? now : recorderWallClock;
    internals_markRecorderLoad();
}
} // namespace internals

dataRecorder::dataRecorder()
    : m_path(""),
      m_writeToFile(false),
      m_writeTimeToFile(true),
      m_utf8(false),
      m_enableDupCheck(true),
      m_overwrite(false),
      m_timedReset(false),
      m_nextReset(recorderNow())
{
}

dataRecorder::~dataRecorder() { m_file.close(); }

SdkError dataRecorder::initialize(bool writeToFile, bool writeTimeToFile, bool enableDupCheck, bool overwrite,
                                  bool timedReset, TimeDate resetTime, const path &filePath)
{
    std::unordered_set<std::wstring> records;
    if (writeToFile) {
        if (filePath.fileSize() != 0) {
            const bool utf8 = encodeDetect(filePath, 0) == UTF8;
            m_utf8.exchange(utf8);
            ro_mmfile map(filePath, ~std::uint64_t(0), 0, '\n');
            const std::uint64_t lines = map.isOpen() ? map.lineCount() : 0;
            for (std::uint64_t i = 0; i < lines; ++i) {
                const char *data = nullptr;
                std::uint64_t length = 0;
                if (map.readLine(data, length) != SdkError_Ok)
                    break;
                if (length == 0)
                    continue;
                std::wstring text = utf8 ? codec::utf8ToWideString(data, static_cast<std::size_t>(length))
                                         : codec::gbkToWideString(data, static_cast<std::size_t>(length));
                if (text.size() >= 22 && text.find(L"] ") == 20 && text[0] == L'[' && text[20] == L']')
                    text.erase(0, 22);
                records.insert(std::move(text));
            }
        }
        file opened;
        if (opened.open(filePath, AppendText) != SdkError_Ok)
            return SdkError_NotOpen;
        m_file = std::move(opened);
    }
    m_writeToFile.exchange(writeToFile);
    m_writeTimeToFile.exchange(writeTimeToFile);
    m_enableDupCheck.exchange(enableDupCheck);
    m_overwrite.exchange(overwrite);
    m_timedReset.exchange(timedReset);
    m_records.swap(records);
    if (filePath.getImpl() && !filePath.empty())
        m_path = filePath;
    m_nextReset = resetTime;
    if (writeToFile && timedReset) {
        const TimeDate now = recorderNow();
        recorderMoveToToday(m_nextReset, now);
        if (m_nextReset < now) {
            if (!(m_nextReset < m_timeLastMark))
                (void)clearDataBase();
            m_timeLastMark = now;
            m_nextReset.shiftByDay(1);
        }
    }
    return SdkError_Ok;
}

SdkError dataRecorder::writeRecord(const std::wstring &text)
{
    std::string line;
    if (m_writeTimeToFile.load())
        line = recorderStamp(recorderNow());
    line += m_utf8.load() ? codec::toUtf8String(text) : codec::wideToGbkString(text);
    line += '\n';
    // One write, so a failure leaves no stamp without its text behind.
    return m_file.write(line.data(), line.size());
}

SdkError dataRecorder::testAndRecord(const std::wstring &text)
{
    if (!m_writeToFile.load())
        return SdkError_Ok;
    if (!m_file.isOpen())
        return SdkError_NotOpen;
    if (m_timedReset.load()) {
        const TimeDate now = recorderNow();
        m_timeLastMark = now;
        if (m_nextReset < now) {
            (void)clearDataBase();
            recorderMoveToToday(m_nextReset, now);
            m_nextReset.shiftByDay(1);
        }
    }
    if (m_overwrite.load())
        (void)clearDataBase();
    // A record that did not reach the file is no record: answering 0 would lose it unseen.
    if (!m_file.isOpen())
        return SdkError_NotOpen;
    if (writeRecord(text) != SdkError_Ok)
        return SdkError_WriteFailed;
    if (m_enableDupCheck.load())
        m_records.insert(text);
    return SdkError_Ok;
}

SdkError dataRecorder::testAndRecord(const std::string &text)
{
    return testAndRecord(codec::utf8ToWideString(text.data(), text.size()));
}

bool dataRecorder::isExist(const std::wstring &text) const { return m_records.count(text) != 0; }

bool dataRecorder::isExist(const std::string &text) const
{
    return isExist(codec::utf8ToWideString(text.data(), text.size()));
}

SdkError dataRecorder::clearDataBase()
{
    m_records.clear();
    if (!m_writeToFile.load())
        return SdkError_Ok;
    m_file.close();
    return m_file.open(m_path, WriteText);
}

bool dataRecorder::getWriteToFile() const { return m_writeToFile.load(); }
void dataRecorder::changeWriteToFile(bool writeToFile) { m_writeToFile.exchange(writeToFile); }
std::string dataRecorder::getFilePath() { return m_path.getPathA(); }

} // namespace utils
