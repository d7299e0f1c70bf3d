// The frame flag of a layer read from JSON: only a tool pass takes it from the object; every
// other layer frames whatever the object says.
#include "CutSetting.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

TEST(CutSettingJsonFrame, OnlyAToolPassReadsIt)
{
    const struct
    {
        const char *json;
        bool frame;
        bool doOutput;
    } cases[] = {
        {R"({"type":"Cut","index":5,"frame":false})", true, true},
        {R"({"type":"Scan","index":6,"frame":false,"doOutput":false})", true, false},
        {R"({"type":"Image","index":7,"frame":false})", true, true},
        {R"({"type":"Tool","index":8,"frame":false,"doOutput":true})", false, false},
        {R"({"type":"Tool","index":8,"frame":true})", true, false},
        {R"({"type":"Tool","index":8})", true, false},
    };
    for (const auto &c : cases) {
        CutSetting s;
        s.frame = !c.frame;
        CutSetting::readJson(QJsonDocument::fromJson(c.json).object(), &s);
        EXPECT_EQ(s.frame, c.frame) << c.json;
        EXPECT_EQ(s.doOutput, c.doOutput) << c.json;
    }
}
