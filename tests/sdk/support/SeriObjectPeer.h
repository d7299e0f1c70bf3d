#pragma once

// A SeriObject filled from JSON text, for tests of what records read: the containers offer no
// parser of their own (documents parse their files).
#include "SeriObject.h"
#include "string/JsonTag.h"

#include <string>

class SeriObjectPeer : public SeriObject
{
public:
    explicit SeriObjectPeer(const std::string &text) : SeriObject(utils::JsonSave::instance)
    {
        parseResult = json().parser(text);
    }

    SdkError parseResult;
};
