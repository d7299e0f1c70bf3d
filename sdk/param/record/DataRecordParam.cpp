/*
 * Keeps the settings of a data record and moves them to and from a SeriObject. load and save share
 * one table of keys; the reset time travels as ISO text through a SeriValue specialisation that
 * must be declared before the table functions are instantiated. A new record gets its reset time
 * first and is then handed to DefaultParamMgr. Moving hands over only the path text, so a
 * moved-from record keeps its flags and time and has an empty path.
 */
#include "record/DataRecordParam.h"

#include "SeriFields.h"
#include "manager/DefaultParamMgr.h"

#include <cctype>
#include <exception>
#include <tuple>
#include <utility>

namespace param {

template <>
struct SeriValue<utils::TimeDate>
{
    static SdkError load(const SeriObject &obj, const char *key, utils::TimeDate &out)
    {
        std::string text;
        const SdkError code = obj.get(key, text);
        if (code != SdkError_Ok)
            return code;
        if (text.empty())
            return SdkError_Ok;
        try {
            utils::TimeDate parsed = utils::TimeDate::fromISOString(text);
            // The parser also accepts the names of its special values, which are no time.
            const std::string back = parsed.toISOString();
            // An ordinary time prints with its year first, so a digit leads the text. The cast is
            // needed because isdigit is undefined for negative char values.
            if (back.empty() || !std::isdigit(static_cast<unsigned char>(back[0])))
                return SdkError_WrongType;
            // The target is written only here, after the checks, so a rejected text leaves the old
            // time in place.
            out = std::move(parsed);
        } catch (const std::exception &) {
            return SdkError_WrongType;
        }
        return SdkError_Ok;
    }
    static SdkError save(SeriObject &obj, const char *key, const utils::TimeDate &value)
    {
        return obj.set(key, value.toISOString());
    }
};

} // namespace param

namespace {

// A new member needs an entry here and a line in the move constructor, the move assignment and
// isSameEffect, which name the members one by one.
constexpr auto kDataRecordFields = std::make_tuple(
    param::field("writeToFile", &DataRecordParam::writeToFile),
    param::field("enableDupCheck", &DataRecordParam::enableDupCheck),
    param::field("writeTimeToFile", &DataRecordParam::writeTimeToFile),
    param::field("writeAfterMark", &DataRecordParam::writeAfterMark),
    param::field("overwrite", &DataRecordParam::overwrite), param::field("timedReset", &DataRecordParam::timedReset),
    param::field("resetTime", &DataRecordParam::resetTime), param::field("filePath", &DataRecordParam::filePath));

} // namespace

DataRecordParam::DataRecordParam()
{
    // Set before the defaults are taken, so that a reset time found there is not overwritten.
    resetTime.setTime(8, 0, 0);
    DefaultParamMgr::takeDefaults("struct DataRecordParam", *this);
}

DataRecordParam::DataRecordParam(const DataRecordParam &other) = default;
// A moved TimeDate holds nothing and could not be saved or compared again; the time is copied
// so that a moved-from record stays a record. Only the text moves.
DataRecordParam::DataRecordParam(DataRecordParam &&other)
    : writeToFile(other.writeToFile), enableDupCheck(other.enableDupCheck), writeTimeToFile(other.writeTimeToFile),
      writeAfterMark(other.writeAfterMark), overwrite(other.overwrite), timedReset(other.timedReset),
      resetTime(other.resetTime), filePath(std::move(other.filePath))
{
    // A moved-from string is valid but its content is unspecified; clearing it makes the path
    // reliably empty.
    other.filePath.clear();
}

DataRecordParam &DataRecordParam::operator=(const DataRecordParam &other) = default;

DataRecordParam &DataRecordParam::operator=(DataRecordParam &&other)
{
    // Without this test, moving a record onto itself would clear its own path.
    if (this != &other) {
        writeToFile = other.writeToFile;
        enableDupCheck = other.enableDupCheck;
        writeTimeToFile = other.writeTimeToFile;
        writeAfterMark = other.writeAfterMark;
        overwrite = other.overwrite;
        timedReset = other.timedReset;
        resetTime = other.resetTime;
        filePath = std::move(other.filePath);
        other.filePath.clear();
    }
    return *this;
}
DataRecordParam::~DataRecordParam() = default;

SdkError DataRecordParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kDataRecordFields); }

SdkError DataRecordParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kDataRecordFields); }

bool DataRecordParam::isSameEffect(const DataRecordParam &other) const
{
    return writeToFile == other.writeToFile && enableDupCheck == other.enableDupCheck &&
           writeTimeToFile == other.writeTimeToFile && writeAfterMark == other.writeAfterMark &&
           overwrite == other.overwrite && timedReset == other.timedReset && resetTime == other.resetTime &&
           filePath == other.filePath;
}
