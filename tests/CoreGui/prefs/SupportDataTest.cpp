/*
 * Tests the support report as text and as a tree model. CollectSupportData packs version,
 * preferences and system facts into Base64 text, DecodeSupportData turns that back into JSON, and
 * LoadSupportDataModel shows the decoded JSON in a QJsonModel. Hand-made inputs, encoded by the
 * base64 helper, cover what the collector does not produce: plain JSON, arrays, damaged data and
 * nested values.
 */
#include "SupportData.h"

#include "Prefs.h"
#include "QJsonModel.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

TEST(SupportData, ReportCarriesTheVersionAndThePreferences)
{
    Prefs prefs;
    // 7.5 is exact as float and as double, so widening it for JSON cannot disturb the comparison.
    prefs.setGridSpacing(7.5f);
    const QString text = CollectSupportData(QStringLiteral("1.7.00"), prefs);
    // Compressed, so not readable as JSON until decoded.
    EXPECT_FALSE(QByteArray::fromBase64(text.toLatin1()).startsWith("{\""));

    QJsonParseError error;
    const QJsonObject report = QJsonDocument::fromJson(DecodeSupportData(text), &error).object();
    // Stops here on unreadable JSON, which would otherwise show up as a row of misleading empty
    // values.
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(report.value(QStringLiteral("build")).toObject().value(QStringLiteral("version")).toString(),
              QStringLiteral("1.7.00"));
    // The expected object comes from the same record through toJson(), so this compares every
    // preference that method writes.
    QJsonObject expected;
    prefs.toJson(expected);
    EXPECT_EQ(report.value(QStringLiteral("prefs")).toObject(), expected);
    // Checks one known value by itself, because the comparison above would also pass if toJson()
    // and the report both lacked it.
    EXPECT_DOUBLE_EQ(report.value(QStringLiteral("prefs")).toObject().value(QStringLiteral("GridSpacing")).toDouble(),
                     7.5);
}

TEST(SupportData, DecodingTakesPlainJsonAndRefusesTheRest)
{
    struct Case
    {
        const char *name;
        QByteArray raw; // before Base64
        QByteArray expected;
    };
    const QByteArray json("{\"build\":{}}");
    // qCompress puts the unpacked length in front as four bytes, highest first. The real length
    // here is 12; overwriting the first byte with 0x7f makes it 0x7f00000c, so the decoder has to
    // refuse the size instead of reserving that much memory.
    QByteArray forgedSize = qCompress(json);
    forgedSize[0] = char(0x7f); // claims nearly two gigabytes
    const Case cases[] = {
        {"plain JSON is taken as it is", json, json},
        {"compressed JSON is inflated", qCompress(json), json},
        {"garbage gives nothing", QByteArray("not a report"), QByteArray()},
        {"too short for a size word", QByteArray("\x01\x02", 2), QByteArray()},
        {"forged size word is refused", forgedSize, QByteArray()},
        {"empty", QByteArray(), QByteArray()},
    };
    // Every input is valid Base64, so the result depends on the bytes inside it.
    for (const Case &c : cases)
        EXPECT_EQ(DecodeSupportData(QString::fromLatin1(c.raw.toBase64())), c.expected) << c.name;
}

namespace {

QString base64(const QByteArray &raw)
{
    return QString::fromLatin1(raw.toBase64());
}

// Lists the column 0 texts of the direct children, in row order. An invalid parent, the default,
// stands for the top level.
QStringList keysUnder(const QJsonModel &model, const QModelIndex &parent = QModelIndex())
{
    QStringList keys;
    for (int row = 0; row < model.rowCount(parent); ++row)
        keys.append(model.index(row, 0, parent).data().toString());
    return keys;
}

} // namespace

TEST(SupportDataModel, ShowsTheReportAsKeysAndValues)
{
    Prefs prefs;
    const std::unique_ptr<QJsonModel> model = LoadSupportDataModel(CollectSupportData(QStringLiteral("1.7.00"), prefs));
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("key"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("value"));
    // Rows follow the sorted keys of the JSON object, which fixes the row numbers used below:
    // build is row 0, and version is row 3 inside it.
    EXPECT_EQ(keysUnder(*model), (QStringList{QStringLiteral("build"), QStringLiteral("prefs"), QStringLiteral("system")}));

    const QModelIndex build = model->index(0, 0);
    EXPECT_EQ(keysUnder(*model, build), (QStringList{"build_hash", "build_type", "date", "version"}));
    const QModelIndex version = model->index(3, 1, build);
    EXPECT_EQ(version.data().toString(), QStringLiteral("1.7.00"));
    // The parent of a value cell is the column 0 cell of the parent row; an index in another
    // column would not compare equal.
    EXPECT_EQ(model->parent(version), build);
    // A top-level row has the invalid index as its parent.
    EXPECT_FALSE(model->parent(build).isValid());
    EXPECT_EQ(model->rowCount(model->index(0, 1)), 0) << "only column 0 has rows below it";
}

TEST(SupportDataModel, ValuesArrayRowsAndEditing)
{
    // Object keys come out sorted, whatever their order in the text, and array rows are numbered
    // from 0. A null value is shown as empty text.
    const struct {
        const char *json;
        bool compressed;
        QStringList keys;
        QStringList values;
    } rows[] = {
        {R"({"units": 0, "on": true, "off": null, "name": "Shop", "ratio": 0.25})", false,
         {"name", "off", "on", "ratio", "units"}, {"Shop", "", "true", "0.25", "0"}},
        {R"([7, "x"])", true, {"0", "1"}, {"7", "x"}},
        // Uncompressed, an array is not taken as JSON: it goes the compressed way and gives nothing.
        {R"([7, "x"])", false, {}, {}},
    };
    for (const auto &r : rows) {
        const QByteArray json(r.json);
        const auto model = LoadSupportDataModel(base64(r.compressed ? qCompress(json) : json));
        EXPECT_EQ(keysUnder(*model), r.keys) << r.json;
        // Relies on the key check above for the number of rows; this loop compares the value
        // column of the rows that are expected.
        for (int row = 0; row < r.values.size(); ++row)
            EXPECT_EQ(model->index(row, 1).data().toString(), r.values.at(row)) << r.json;
    }
    // Only the value cells of scalars are editable, and editing changes the model alone.
    const auto nested = LoadSupportDataModel(base64(R"({"list": [1, {"a": 2}], "n": 3})"));
    const QModelIndex list = nested->index(0, 1);
    EXPECT_EQ(nested->rowCount(nested->index(0, 0)), 2);
    EXPECT_FALSE(nested->flags(list).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(nested->flags(nested->index(0, 0)).testFlag(Qt::ItemIsEditable));
    const QModelIndex n = nested->index(1, 1);
    EXPECT_TRUE(nested->flags(n).testFlag(Qt::ItemIsEditable));
    // The new value is handed over as text, as an item view editor would do, and is read back from
    // the same index.
    EXPECT_TRUE(nested->setData(n, QStringLiteral("4")));
    EXPECT_EQ(n.data().toString(), QStringLiteral("4"));
    // Column 0 holds the keys, and setData() refuses to change them.
    EXPECT_FALSE(nested->setData(nested->index(1, 0), QStringLiteral("m")));

    // Input without a usable report still has to give a model, with no rows; the returned pointer
    // is used here without a null check.
    for (const char *garbage : {"", "bm90IGpzb24="})
        EXPECT_EQ(LoadSupportDataModel(QString::fromLatin1(garbage))->rowCount(), 0) << garbage;
}
