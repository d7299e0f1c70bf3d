#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <QVector>

class CutSetting;
class ProtocolDescriptor;
class QIcon;

// Scanning offsets measured at one speed (mm/s; shifts mm): a profile table entry, a slot of
// the controller's table and the offsets looked up for a speed.
struct ScanOffsetEntry
{
    float Speed = 0.0f;
    float LineShift = 0.0f;
    float StartAdjust = 0.0f;
};

// A saved position of the move panel.
struct UserCoord
{
    QString name;
    float XPos = 0.0f;
    float YPos = 0.0f;
    float ZPos = 0.0f;
    bool IncludeZ = false;
};

// One configured machine: its device type, connection, bed and an open object of keyed settings.
// Every reader of a setting sets its own default first; a getter that answers false leaves it.
class DeviceProfile
{
public:
    DeviceProfile() = default;
    // A profile is a value: copies own copies of the layer settings.
    DeviceProfile(const DeviceProfile &other);
    DeviceProfile &operator=(const DeviceProfile &other);
    ~DeviceProfile();

    QString Name;
    int connectionKind = 10;
    QString Info;
    QString ProfilePath;
    QString profileGroup;
    QString profileModel;
    QString DisplayName = QStringLiteral("unnamed");
    QString GUID;
    // Not stored: the display name an imported profile arrived with when the import had to
    // number it, else empty.
    QString nameBeforeImport;
    float Width = 0.0f;
    float Height = 0.0f;
    bool MirrorX = false;
    bool MirrorY = false;
    bool HomeOnStartup = true;
    bool EnableProcessOffset = false;
    bool EnableLaser2Offset = false;
    float ProcessOffsetX = 0.0f;
    float ProcessOffsetY = 0.0f;
    float Laser2OffsetX = 0.0f;
    float Laser2OffsetY = 0.0f;
    bool isGCode = false;
    bool isGalvo = false;
    QString LastCamera;
    QString LastDevLibraryPath;
    bool ReverseIntervalCompensation = false;
    QVector<ScanOffsetEntry> ReverseIntervals;
    QVector<UserCoord> UserCoords;
    QJsonObject Settings;
    QString Checklist;
    // Default layer settings: vector layers (tool layers among them) and image layers.
    QVector<CutSetting *> DefaultCutList;
    QVector<CutSetting *> DefaultImageCutList;
    // The device's own layer lists, kept for "JCZFiber" devices only.
    QVector<CutSetting *> CutList;
    QVector<CutSetting *> ImageCutList;

    bool GetInt(const char *key, int &out) const;
    bool GetFloat(const char *key, float &out) const;
    bool GetBool(const char *key, bool &out) const;
    bool GetString(const char *key, QString &out) const;
    bool GetFloatList(const char *key, QVector<double> &out) const;
    bool GetMap(const char *key, QVariantMap &out) const;

    void SetInt(const char *key, int value);
    void SetFloat(const char *key, float value);
    void SetBool(const char *key, bool value);
    void SetString(const char *key, const QString &value);
    void SetFloatList(const char *key, const QVector<double> &value);
    void SetMap(const char *key, const QVariantMap &value);
    void RemoveSetting(const char *key);
    bool HasSetting(const char *key) const;

    // The picture under "DeviceIcon", else the device type's own icon.
    QIcon Icon() const;
    void ScanOffsetForSpeed(float speed, ScanOffsetEntry &out) const;
    void SplitProfilePath();
    bool IsNetworkConnection() const;

    // Replaces one of the device's own lists (false: CutList, true: ImageCutList) with copies
    // of the given settings.
    void SetCutList(const QVector<CutSetting *> &list, bool toolList);

    // Fills the profile from a stored object; false when "Type" names no known connection kind
    // (what was read stays in the profile either way).
    bool readJson(const QJsonObject &json);
    // identityOnly writes only what names the device type (for per-type default files). An
    // empty ProfilePath becomes the name first.
    bool writeJson(QJsonObject &json, bool identityOnly = false);
    QJsonObject toJson(bool identityOnly = false);

    // The default profile of a device type (defined with the device type registry).
    static DeviceProfile FromDescriptor(const ProtocolDescriptor &descriptor);

    // The device type registry lives above this library; it hands in how to find a type's icon.
    using TypeIconResolver = QString (*)(const QString &typeName);
    static void setTypeIconResolver(TypeIconResolver resolver);

private:
    QJsonValue setting(const char *key) const;
    void copyListsFrom(const DeviceProfile &other);
    void clearLists();
};

// Another name of CurrentDevice (ProgramPointers.h), the profile selected in the main window.
extern DeviceProfile *&currentDevice;
