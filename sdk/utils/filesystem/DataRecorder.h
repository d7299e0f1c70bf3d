#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "filesystem/File.h"
#include "filesystem/Path.h"
#include "time/TimeDate.h"

#include <atomic>
#include <string>
#include <unordered_set>

namespace utils {

// Recorded texts, one a line in a text file (GBK, or UTF-8 when the file was found to be UTF-8),
// optionally behind a "[YYYY-MM-DD hh:mm:ss] " stamp, and kept in memory for isExist. The store
// can empty itself before every record or once a day. Callers keep recording, clearing and
// isExist to one thread at a time; changeWriteToFile may come from any thread.
void internals_markRecorderLoad();

class UTILS_API dataRecorder
{
public:
    dataRecorder();
    ~dataRecorder();
    dataRecorder(const dataRecorder &) = delete;
    dataRecorder &operator=(const dataRecorder &) = delete;

    // Loads the file's records and opens it for appending when writeToFile is set; 0x230004
    // when it cannot be opened, and the recorder keeps what it had.
    SdkError initialize(bool writeToFile, bool writeTimeToFile, bool enableDupCheck, bool overwrite,
                        bool timedReset, TimeDate resetTime, const path &filePath);
    // 0 without writing when writing is off; 0x230004 without an open file; 0x220003 when the
    // line could not be written, and the text is then not kept.
    SdkError testAndRecord(const std::wstring &text);
    SdkError testAndRecord(const std::string &text);
    bool isExist(const std::wstring &text) const;
    bool isExist(const std::string &text) const;
    // Empties the set, and the file when writing is on (the reopening's result).
    SdkError clearDataBase();
    bool getWriteToFile() const;
    void changeWriteToFile(bool writeToFile);
    std::string getFilePath();

private:
    SdkError writeRecord(const std::wstring &text);

    std::unordered_set<std::wstring> m_records;
    path m_path;
    file m_file;
    std::atomic<bool> m_writeToFile;
    std::atomic<bool> m_writeTimeToFile;
    std::atomic<bool> m_utf8;
    std::atomic<bool> m_enableDupCheck;
    std::atomic<bool> m_overwrite;
    std::atomic<bool> m_timedReset;
    TimeDate m_nextReset;

    static TimeDate m_timeLastMark;
    friend void internals_markRecorderLoad();
};

namespace internals {
// The clock every recorder reads; null goes back to the wall clock. Setting it also marks the
// library as loaded at that clock's now, as the daily reset reckons from the load.
UTILS_API void setRecorderClock(TimeDate (*now)());
} // namespace internals

} // namespace utils
