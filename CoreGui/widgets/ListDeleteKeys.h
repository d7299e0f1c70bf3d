#pragma once

class QAbstractButton;
class QWidget;

// Delete and Backspace in a list that deletes its own rows press the list's delete button: left
// to pass, they would reach the window and delete the design's selection instead.
class ListDeleteKeys
{
public:
    // The keys act while the list has the focus, and only while the button is shown and enabled.
    static void bind(QWidget *list, QAbstractButton *deleteButton);
};
