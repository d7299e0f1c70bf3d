#pragma once

#include "CutBase.h"
#include "ShapeTabSettings.h"
#include "SubLayer.h"
#include "TabSettings.h"

#include <QString>
#include <QStringList>
#include <QVector>

class CutLayer;
class CutLibraryEntry;
class QJsonObject;
class QXmlStreamReader;
class QXmlStreamWriter;

// Every parameter of one cut layer: the layer-wide values and one SubLayer per pass.
class CutSetting : public CutBase
{
public:
    CutSetting();
    CutSetting(const CutSetting &other);
    CutSetting &operator=(const CutSetting &other);
    ~CutSetting() override;

    // Copies the values of other; subLayer -1 takes every pass, an index only that one.
    void copy(const CutSetting &other, int subLayer);
    // A new one-pass setting made of pass subLayer; the caller owns it.
    CutSetting *splitSubLayer(int subLayer) const;
    SubLayer mainSubLayer() const { return subLayers.first(); }
    int mainType() const { return subLayers.first().type; }

    void setDefaults();
    void resetMachineDefaults();

    // Shares the layer record of other, or copies it when other owns its record.
    void takeLayerFrom(const CutSetting &other);
    // Points at a shared record; an owned record held before is deleted.
    void setLayer(CutLayer *record);
    // A record of its own at the palette slot, for a setting outside the document's lists.
    void setOwnLayer(int index);

    QString typeKeyword() const;

    bool isTool() const override;
    bool hasFill() const override;
    bool hasScan() const override;
    bool hasOffsetFill() const override;
    bool hasLine() const override;
    bool isImage() const override;
    float speed() const override;

    bool anyTabsEnabled() const;
    void setTabsEnabled(bool on);
    bool updateTabsEnabled();

    bool hasAutoRotatingScan() const;
    bool advanceAutoRotateAngles();

    QVector<int> diff(const CutSetting &other) const;

    // Looks LinkPath up in the material library and keeps the entry in libraryEntry; true when
    // the entry exists and has this layer's type, so the layer cuts with the entry's values.
    bool resolveLibraryLink();
    // The entry's setting when the link resolves, else this setting.
    const CutSetting *effectiveSetting();

    void writeXml(QXmlStreamWriter &writer) const override;
    // Reads the element the reader stands on into target, or with no target into the layer
    // setting of the element's index; leaves the reader on the element's end.
    static void readXml(QXmlStreamReader &reader, CutSetting *target);

    void writeJson(QJsonObject &object, bool writeHidden) const override;
    static void readJson(const QJsonObject &object, CutSetting *target);

    QString LinkPath;
    bool linkChanged = true;
    CutLibraryEntry *libraryEntry = nullptr;
    QString name;
    int subLayerIndex = 0;
    const CutSetting *sourceSetting = nullptr;
    CutLayer *layer = nullptr;
    int priority = 0;               // -1: not ordered, never stored
    int globalRepeat = 1;
    bool frame = true;
    bool doOutput = true;
    bool hide = false;
    int refCount = 0;               // shapes on this setting, kept by the shape model
    TabSettings layerTabs;
    ShapeTabSettings shapeTabs{this};
    bool tabsEdited = false;
    bool modified = true;           // output of the layer's shapes is stale
    QVector<SubLayer> subLayers;    // never empty
    bool negative = false;
    bool passThrough = false;
    int ditherMode = 4;
    bool cleanupPass = false;
    float dpi = 254.0f;
    bool linkDPItoInterval = true;
    float cellsPerInch = 50.0f;
    float halftoneAngle = 22.5f;
    bool usePen = false;
    bool plannerMarkAny = true;
    // The fields the last read held to their range, one text each, until the user was told;
    // never copied nor stored.
    QStringList heldOnRead;

private:
    void releaseLayer();
    // The palette record marks a tool layer (kind 2 or slot 30, 31).
    bool onToolSlot() const;
};

// Display name of a cut type, translated; empty for unknown types.
QString cutTypeName(int type);
// Cut type of a file keyword ("Scan+Cut" is 3); -1 for unknown text. The other way is
// CutTypeKeyword of the global tables.
int cutTypeFromKeyword(const QString &keyword);

QString ditherModeName(int mode);
int ditherModeFromName(const QString &name);
QString ditherModeKeyword(int mode);
// -1 for unknown text.
int ditherModeFromKeyword(const QString &keyword);
