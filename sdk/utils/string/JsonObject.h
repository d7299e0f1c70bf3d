#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "string/JsonTag.h"

#include <cstddef>
#include <string>
#include <vector>

namespace utils {
class path;
}

namespace boost {
namespace json {
class value;
}
} // namespace boost

namespace utils {

class JsonArray;
struct JsonLayoutCheck;

// A JSON object handle: empty, the owner of a value, or a view into another handle's tree
// (valid while that member lives). Callers build it on their own stack, so its layout - the
// vtable pointer, the value pointer, the owns flag - is part of the interface.
class UTILS_API JsonObject
{
public:
    explicit JsonObject(const JsonLoad &);
    explicit JsonObject(const JsonSave &);
    JsonObject(JsonObject &&other) noexcept;
    JsonObject &operator=(JsonObject &&other) noexcept;
    JsonObject(const JsonObject &) = delete;
    JsonObject &operator=(const JsonObject &) = delete;
    virtual ~JsonObject();

    // An owner of a deep copy.
    JsonObject clone() const;
    void swap(JsonObject &other);
    void clear();

    // Replaces the content wholly; 0x270001 for text that is not a JSON object (the handle then
    // keeps what it owned, or owns an empty object when it owned nothing). Comments and
    // trailing commas pass; nesting ends at depth 64.
    SdkError parser(const char *text, std::size_t length);
    SdkError parser(const std::string &text);
    // Compact text; every number written reads back.
    std::string stringfy() const;
    // The whole file through parser; 0x230004 for a file that cannot be mapped (missing,
    // empty, unreadable).
    SdkError readFromFile(const path &file);
    // The file holds exactly stringfy()'s text afterwards; 0x230004 when it cannot be mapped.
    SdkError writeToFile(const path &file) const;
    // In storage order; erasing moves the last member into the erased one's place.
    std::vector<std::string> keys() const;
    bool exist(const char *key) const;
    void erase(const char *key);
    // No members.
    bool isNull() const;
    // Absent or JSON null.
    bool isNull(const char *key) const;
    SdkError setNull(const char *key);

    // The child's content moves into the member; the child keeps an empty value.
    SdkError setJsonObject(const char *key, JsonObject &&child);
    SdkError setJsonArray(const char *key, JsonArray &&child);
    // out drops what it owned and becomes a view of the member; 0x260001 (out empty) for a
    // member of another kind.
    SdkError getJsonObject(const char *key, JsonObject &out) const;
    SdkError getJsonArray(const char *key, JsonArray &out) const;

    // Create or replace the member; non-finite numbers are stored as null. Always 0.
    SdkError set(const char *key, const bool &value);
    SdkError set(const char *key, signed char value);
    SdkError set(const char *key, const unsigned char &value);
    SdkError set(const char *key, const short &value);
    SdkError set(const char *key, const unsigned short &value);
    SdkError set(const char *key, const int &value);
    SdkError set(const char *key, const unsigned int &value);
    SdkError set(const char *key, const long &value);
    SdkError set(const char *key, const unsigned long &value);
    SdkError set(const char *key, const long long &value);
    SdkError set(const char *key, const unsigned long long &value);
    SdkError set(const char *key, const float &value);
    SdkError set(const char *key, const double &value);
    SdkError set(const char *key, const char &value);
    // Exactly length bytes.
    SdkError set(const char *key, const char *text, std::size_t length);
    SdkError set(const char *key, const std::string &text);
    // A bare literal would be taken as a bool: give its length or a std::string.
    SdkError set(const char *key, const char *text) = delete;

    // 0x230003 when the key is absent, 0x260001 when the value does not convert; out is
    // then untouched. An empty string leaves a char untouched.
    SdkError get(const char *key, bool &out) const;
    SdkError get(const char *key, signed char &out) const;
    SdkError get(const char *key, unsigned char &out) const;
    SdkError get(const char *key, short &out) const;
    SdkError get(const char *key, unsigned short &out) const;
    SdkError get(const char *key, int &out) const;
    SdkError get(const char *key, unsigned int &out) const;
    SdkError get(const char *key, long &out) const;
    SdkError get(const char *key, unsigned long &out) const;
    SdkError get(const char *key, long long &out) const;
    SdkError get(const char *key, unsigned long long &out) const;
    SdkError get(const char *key, float &out) const;
    SdkError get(const char *key, double &out) const;
    SdkError get(const char *key, char &out) const;
    SdkError get(const char *key, std::string &out) const;
    // An absent key gives the default and 0.
    SdkError get(const char *key, bool &out, bool defaultValue) const;
    SdkError get(const char *key, signed char &out, signed char defaultValue) const;
    SdkError get(const char *key, unsigned char &out, unsigned char defaultValue) const;
    SdkError get(const char *key, short &out, short defaultValue) const;
    SdkError get(const char *key, unsigned short &out, unsigned short defaultValue) const;
    SdkError get(const char *key, int &out, int defaultValue) const;
    SdkError get(const char *key, unsigned int &out, unsigned int defaultValue) const;
    SdkError get(const char *key, long &out, long defaultValue) const;
    SdkError get(const char *key, unsigned long &out, unsigned long defaultValue) const;
    SdkError get(const char *key, long long &out, long long defaultValue) const;
    SdkError get(const char *key, unsigned long long &out, unsigned long long defaultValue) const;
    SdkError get(const char *key, float &out, float defaultValue) const;
    SdkError get(const char *key, double &out, double defaultValue) const;
    SdkError get(const char *key, char &out, char defaultValue) const;
    SdkError get(const char *key, std::string &out, const std::string &defaultValue) const;
    // The value, or the default on any error.
    bool load(const char *key, bool defaultValue) const;
    signed char load(const char *key, signed char defaultValue) const;
    unsigned char load(const char *key, unsigned char defaultValue) const;
    short load(const char *key, short defaultValue) const;
    unsigned short load(const char *key, unsigned short defaultValue) const;
    int load(const char *key, int defaultValue) const;
    unsigned int load(const char *key, unsigned int defaultValue) const;
    long load(const char *key, long defaultValue) const;
    unsigned long load(const char *key, unsigned long defaultValue) const;
    long long load(const char *key, long long defaultValue) const;
    unsigned long long load(const char *key, unsigned long long defaultValue) const;
    float load(const char *key, float defaultValue) const;
    double load(const char *key, double defaultValue) const;
    char load(const char *key, char defaultValue) const;
    std::string load(const char *key, const std::string &defaultValue) const;
    std::string load(const char *key, const char *defaultValue) const;

private:
    friend class JsonArray;
    friend struct JsonLayoutCheck;

    void release();
    boost::json::value &ensureValue();

    boost::json::value *m_value;
    bool m_owns;
};

} // namespace utils
