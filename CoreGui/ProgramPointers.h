#pragma once

class QObject;
class ProjectDocument;
class DeviceProfile;
class Protocol;

// Program-wide pointers, set and cleared by the main window and read afresh at every use in
// the GUI thread.

// The receiver of LaserEvents and the default parent of message boxes; null before the main
// window exists and after it is gone.
extern QObject *CurrentMainWindow;
extern ProjectDocument *CurrentDocument;
// The selected device profile; null when none.
extern DeviceProfile *CurrentDevice;
// The active device's protocol; null while no device is selected.
extern Protocol *CurrentProtocol;

// Set by the selection and node tools while the user drags shapes.
extern bool canvasEditActive;
