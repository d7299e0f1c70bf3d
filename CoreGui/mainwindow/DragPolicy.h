#pragma once

class QMimeData;
class QObject;

// What the window takes when something is dragged over it: files, and rows of the art
// library's content list.
class DragPolicy
{
public:
    static bool accepts(const QMimeData *data, const QObject *source);
};
