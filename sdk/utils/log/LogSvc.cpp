#include "log/LogSvc.h"

#include "log/LogMgr.h"
#include "string/JsonArray.h"
#include "string/JsonObject.h"
#include "string/StringUtils.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

struct LevelSigns
{
    std::string sign[4];
};

// The local time as the format gives it, cut to 127 characters.
std::string logTimeText(const char *format)
{
    char buffer[128];
    const std::size_t length = utils::getCurrentTimeString(buffer, sizeof buffer, format);
    return std::string(buffer, length);
}

long long logMonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

LogSvc::LogSvc(LogType type, std::string timeFormat, const std::string (&levelSign)[4])
    : m_type(type), m_timeFormat(std::move(timeFormat))
{
    setLevelSign(levelSign);
}

LogSvc::LogSvc(const LogSvc &other) = default;
LogSvc &LogSvc::operator=(const LogSvc &other) = default;
LogSvc::~LogSvc() = default;

SdkError LogSvc::startSvc()
{
    return SdkError_Ok;
}

bool LogSvc::isStart()
{
    return true;
}

void LogSvc::startWrite(LogLevel, const char *)
{
}

SdkError LogSvc::write(const char *, std::size_t)
{
    return SdkError_Ok;
}

void LogSvc::finishWrite()
{
}

SdkError LogSvc::stopSvc()
{
    return SdkError_Ok;
}

LogType LogSvc::type() const
{
    return m_type;
}

SdkError LogSvc::loadFromJson(const std::string &text)
{
    if (isStart())
        return SdkError_AlreadyStarted;
    utils::JsonObject json{utils::JsonSave::instance};
    const SdkError parsed = json.parser(text);
    if (parsed != SdkError_Ok)
        return parsed;
    unsigned char level = 0;
    if (json.get("level", level) == SdkError_Ok)
        LogMgr::instance()->setLogLevel(static_cast<LogLevel>(level));
    m_monotonic = json.load("monotonic", true);
    m_timeFormat = json.load("timeFormat", defaultTimeFormat());
    utils::JsonArray signs{utils::JsonLoad::instance};
    if (json.getJsonArray("levelSign", signs) == SdkError_Ok) {
        for (std::size_t i = 0; i < 4 && i < signs.size(); ++i) {
            std::string sign;
            if (signs.get(i, sign) != SdkError_Ok)
                break;
            m_levelSign[i] = sign;
        }
    }
    // The kind's own keys; a kind that cannot take them keeps its defaults.
    loadFromJson(json);
    return SdkError_Ok;
}

std::string LogSvc::saveToJson()
{
    utils::JsonObject json{utils::JsonSave::instance};
    json.set("level", static_cast<unsigned char>(LogMgr::instance()->getLogLevel()));
    json.set("monotonic", m_monotonic);
    json.set("timeFormat", m_timeFormat);
    utils::JsonArray signs{utils::JsonSave::instance};
    for (const std::string &sign : m_levelSign)
        signs.add(sign);
    json.setJsonArray("levelSign", std::move(signs));
    if (saveToJson(json) != SdkError_Ok)
        return {};
    return json.stringfy();
}

const char *LogSvc::getTimeFormat() const
{
    return m_timeFormat.c_str();
}

void LogSvc::setTimeFormat(const char *format)
{
    m_timeFormat = format ? format : "";
}

const std::string (&LogSvc::getLevelSign() const)[4]
{
    return m_levelSign;
}

void LogSvc::setLevelSign(const std::string (&levelSign)[4])
{
    for (int i = 0; i < 4; ++i)
        m_levelSign[i] = levelSign[i];
}

const char *LogSvc::defaultTimeFormat()
{
    return "%Y%m%d %H:%M:%S";
}

const std::string (&LogSvc::defaultLevelSign())[4]
{
    // Never destroyed: services may still be made while the process exits.
    static const auto *signs = new LevelSigns{{"D", "I", "W", "E"}};
    return signs->sign;
}

std::string LogSvc::lineHead(LogLevel level, const char *module) const
{
    std::string head = logTimeText(m_timeFormat.c_str());
    if (!head.empty()) {
        // A level above 3 is no valid line level; it gets a sign of its own, not a stray read.
        const std::string &sign = level <= LogLevel_Error ? m_levelSign[level] : std::string("?");
        char field[64];
        if (m_monotonic)
            std::snprintf(field, sizeof field, "[%lld] ", logMonotonicMs());
        else
            std::snprintf(field, sizeof field, " ");
        head += field;
        head += '[';
        head += sign;
        head += "] ";
    }
    head += '[';
    head += module ? module : "";
    head += "] ==> ";
    return head;
}
