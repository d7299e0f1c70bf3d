#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "string/JsonTag.h"

#include <cstddef>
#include <string>

namespace boost {
namespace json {
class value;
}
} // namespace boost

namespace utils {

class JsonObject;
struct JsonLayoutCheck;

// A JSON array handle, with the states and the layout of JsonObject.
class UTILS_API JsonArray
{
public:
    explicit JsonArray(const JsonLoad &);
    explicit JsonArray(const JsonSave &);
    JsonArray(JsonArray &&other) noexcept;
    JsonArray &operator=(JsonArray &&other) noexcept;
    JsonArray(const JsonArray &) = delete;
    JsonArray &operator=(const JsonArray &) = delete;
    virtual ~JsonArray();

    JsonArray clone() const;
    void swap(JsonArray &other);
    void clear();
    std::size_t size() const;
    // Grows the capacity, never shrinks it.
    void reserve(std::size_t n);

    SdkError addJsonObject(JsonObject &&child);
    SdkError addJsonArray(JsonArray &&child);
    SdkError getJsonObject(std::size_t index, JsonObject &out) const;
    SdkError getJsonArray(std::size_t index, JsonArray &out) const;

    // Append; non-finite numbers are stored as null. There is no bool form: true appends 1.
    SdkError add(signed char value);
    SdkError add(unsigned char value);
    SdkError add(short value);
    SdkError add(unsigned short value);
    SdkError add(int value);
    SdkError add(unsigned int value);
    SdkError add(long value);
    SdkError add(unsigned long value);
    SdkError add(long long value);
    SdkError add(unsigned long long value);
    SdkError add(float value);
    SdkError add(double value);
    SdkError add(char value);
    // length 0 means up to the terminating NUL.
    SdkError add(const char *text, std::size_t length);
    SdkError add(const std::string &text);
    // Stored as UTF-8; text that does not convert appends "". length 0 means up to the NUL.
    SdkError add(wchar_t value);
    SdkError add(const wchar_t *text, std::size_t length);
    SdkError add(const std::wstring &text);
    // Stored as base64 text.
    SdkError addRaw(const void *data, std::size_t length);

    // 0x220000 past the end, 0x260001 when the element does not convert.
    SdkError get(std::size_t index, bool &out) const;
    SdkError get(std::size_t index, signed char &out) const;
    SdkError get(std::size_t index, unsigned char &out) const;
    SdkError get(std::size_t index, short &out) const;
    SdkError get(std::size_t index, unsigned short &out) const;
    SdkError get(std::size_t index, int &out) const;
    SdkError get(std::size_t index, unsigned int &out) const;
    SdkError get(std::size_t index, long &out) const;
    SdkError get(std::size_t index, unsigned long &out) const;
    SdkError get(std::size_t index, long long &out) const;
    SdkError get(std::size_t index, unsigned long long &out) const;
    SdkError get(std::size_t index, float &out) const;
    SdkError get(std::size_t index, double &out) const;
    SdkError get(std::size_t index, char &out) const;
    SdkError get(std::size_t index, std::string &out) const;
    SdkError get(std::size_t index, wchar_t &out) const;
    SdkError get(std::size_t index, std::wstring &out) const;
    // As JsonObject::getRaw, with 0x220000 past the end.
    SdkError getRaw(std::size_t index, void *buffer, std::size_t &length) const;

private:
    friend class JsonObject;
    friend struct JsonLayoutCheck;

    void release();
    boost::json::value &ensureValue();

    boost::json::value *m_value;
    bool m_owns;
};

} // namespace utils
