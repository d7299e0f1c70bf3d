#pragma once

#include <QVector>

#include <functional>

class ArrayShape;
class BitmapShape;
class NestHost;
class ProjectDocument;
class Shape;
class ShapeList;
class UndoManager;

// The commands that clean the design up (duplicate shapes, overlapping lines), link and unlink
// crop paths and text paths, drop texts' backup outlines and flatten a virtual array, each as
// one undo entry. Without widgets; the two clean-up questions go through the message boxes.
class CleanupCommands
{
public:
    struct Context
    {
        UndoManager *undo = nullptr;
        ShapeList *selection = nullptr;
        ProjectDocument *const *document = nullptr;
        std::function<void(bool pause)> pauseAutoSave;
        // Nest Selected: the desktop seams, the tool's web page and the device's axis mirrors.
        NestHost *nestHost = nullptr;
        std::function<QString()> nestToolUrl;
        std::function<bool()> mirrorX;
        std::function<bool()> mirrorY;
    };

    explicit CleanupCommands(Context context) : m_context(std::move(context)) {}
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_context; }

    void deleteDuplicates();
    // After a yes the overlapping segments go in one entry; of two that overlap one stays.
    void deleteOverlappingLines();
    void applyCropPath();
    void removeCrop();
    void flattenCrop();
    void applyPathToText();
    void removeBackupPaths();
    void flattenArray();
    // The working list goes to the nesting tool; its placements come back as one entry.
    void nestSelected();
    // The selection, or every top-level shape when nothing is selected.
    QVector<Shape *> workingList() const;
    // The virtual array the selection belongs to (or is), else null.
    ArrayShape *selectedArray() const;

    static constexpr float duplicateTolerance = 0.025f;

private:
    ProjectDocument *document() const;
    // The bitmap of Remove Crop and Flatten Crop, when it has a crop path.
    BitmapShape *croppedBitmap() const;

    Context m_context;
};
