#pragma once

#include "filesystem/Path.h"
#include "log/LogSvc.h"

#include <memory>

namespace utils {
class file;
}

// The log service that writes one text file a day, named by the local date ("20240809.txt"), in
// its directory. With realtimeWrite the file is opened at each line head and closed at its end,
// so every finished line is on disk.
class UTILS_API LogTxtFile : public LogSvc
{
public:
    LogTxtFile();
    // A copy never shares the source's open file: it starts unstarted.
    LogTxtFile(const LogTxtFile &other);
    LogTxtFile &operator=(const LogTxtFile &other);
    ~LogTxtFile() override;

    using LogSvc::loadFromJson;
    using LogSvc::saveToJson;

    // 0x270000 when the directory cannot be made, else the day file's open.
    SdkError startSvc() override;
    bool isStart() override;
    void startWrite(LogLevel level, const char *module) override;
    // Unstarted, the text goes to standard output and the answer is 0x230001.
    SdkError write(const char *data, std::size_t length) override;
    void finishWrite() override;
    SdkError stopSvc() override;

private:
    SdkError loadFromJson(const utils::JsonObject &json) override;
    SdkError saveToJson(utils::JsonObject &json) override;

    utils::path todayFile() const;

    utils::path m_directory;
    utils::path m_currentFile;
    std::unique_ptr<utils::file> m_file;
    bool m_realtimeWrite = true;
};
