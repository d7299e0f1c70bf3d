#pragma once

#include <QEvent>

class QObject;

// The program-wide notification types. 1004 and 1029 are unused; nothing lies above 1034.
enum LaserEventType : int {
    LE_Repaint = 1001,
    LE_ViewChanged = 1002,
    LE_DeviceChanged = 1003,
    LE_ModifiersChanged = 1005,
    LE_SelectionGeometryChanged = 1006,
    LE_UndoAdded = 1007,
    LE_UndoRedone = 1008,
    LE_ProjectChanged = 1009,
    LE_DocumentModified = 1010,
    LE_MaterialHeightChanged = 1011,
    LE_ShapesModified = 1012,
    LE_SelectionChanged = 1013,
    LE_ShapePropertiesChanged = 1014,
    LE_LayersChanged = 1015,
    LE_LayerIndexChanged = 1016,
    LE_CutSettingChanged = 1017,
    LE_LayerListRefreshed = 1018,
    LE_DeviceListChanged = 1019,
    LE_FeederChanged = 1020,
    LE_FocusCanvas = 1021,
    LE_LaserPositionChanged = 1022,
    LE_CaptureReady = 1023,
    LE_TabsChanged = 1024,
    LE_ToolDone = 1025,
    LE_JobCompleted = 1026,
    LE_StoreWindowState = 1027,
    LE_LaserMoveStarted = 1028,
    LE_WorkAreaStored = 1030,
    LE_WorkAreaReset = 1031,
    LE_PreferencesApplied = 1032,
    LE_CameraCalibrationChanged = 1033,
    LE_SelectLayerShapes = 1034,
    LE_First = LE_Repaint,
    LE_Last = LE_SelectLayerShapes,
};

// A notification to the main window; the type says what to refresh.
class LaserEvent : public QEvent
{
public:
    explicit LaserEvent(int type) : QEvent(QEvent::Type(type)) {}
    ~LaserEvent() override;
};

// Synchronous sends are GUI-thread only; other threads post. Without a published main window
// a send does nothing and returns false, and a post is dropped.
bool SendLaserEvent(int type);
bool SendLaserEvent(int type, void *arg);
void PostLaserEvent(int type);
bool DeliverLaserEvent(QEvent *event);
// The delivery time as the debug log shows it: nanoseconds rounded to whole microseconds.
qint64 RoundedMicroseconds(qint64 nanoseconds);
