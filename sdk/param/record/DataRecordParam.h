#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "time/TimeDate.h"

#include <string>

class SeriObject;

// The stored settings of a data record (the log of marked texts). A new one resets at 08:00:00
// of the day it was made and takes the defaults file's "struct DataRecordParam".
struct PARAM_API DataRecordParam
{
    DataRecordParam();
    DataRecordParam(const DataRecordParam &other);
    DataRecordParam(DataRecordParam &&other);
    DataRecordParam &operator=(const DataRecordParam &other);
    DataRecordParam &operator=(DataRecordParam &&other);
    ~DataRecordParam();

    // "resetTime" is the ISO text of the time: an empty text keeps it, one that does not parse
    // is a value of the wrong kind and keeps it too.
    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    // The six flags, the reset instant to the microsecond and the path byte for byte.
    bool isSameEffect(const DataRecordParam &other) const;

    bool writeToFile = false;
    bool enableDupCheck = false;
    bool writeTimeToFile = true;
    bool writeAfterMark = true;
    bool overwrite = false;
    bool timedReset = false;
    utils::TimeDate resetTime;
    std::string filePath;
};
