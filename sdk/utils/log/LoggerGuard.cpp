#include "log/LoggerGuard.h"

#include "log/LogSource.h"

LoggerGuard::LoggerGuard(LogLevel level, const char *module, const char *text, const char *file, int line)
    : m_level(level), m_module(module), m_text(text ? text : "")
{
    UTILS_LOG(m_level, m_module, "begin %s, file: %s, line: %d", m_text, file ? file : "", line);
}

LoggerGuard::~LoggerGuard()
{
    UTILS_LOG(m_level, m_module, "%s finished", m_text);
}

LoggerGuard &LoggerGuard::operator=(const LoggerGuard &other)
{
    m_level = other.m_level;
    m_module = other.m_module;
    m_text = other.m_text;
    return *this;
}
