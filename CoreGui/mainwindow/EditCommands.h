#pragma once

class QLineEdit;
class QWidget;
class UITool;

// Cut, Copy and Paste act on the text of a focused number field before they act on shapes;
// Undo and Redo wait for the canvas tool.
class EditCommands
{
public:
    // The line edit of the focused QNumEntry, QSpinBox or QDoubleSpinBox (exactly these classes),
    // or null.
    static QLineEdit *focusedNumberField(QWidget *focus);
    // Each true when a number field took the command.
    static bool cutText(QWidget *focus);
    static bool copyText(QWidget *focus);
    static bool pasteText(QWidget *focus);
    // A tool in the middle of an edit keeps the document as it is.
    static bool undoAllowed(UITool *tool);
};
