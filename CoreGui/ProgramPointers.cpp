/*
 * Defines the program-wide pointers, null at start, and the drag flag, initially false.
 */
#include "ProgramPointers.h"

QObject *CurrentMainWindow = nullptr;
ProjectDocument *CurrentDocument = nullptr;
DeviceProfile *CurrentDevice = nullptr;
Protocol *CurrentProtocol = nullptr;
bool canvasEditActive = false;
