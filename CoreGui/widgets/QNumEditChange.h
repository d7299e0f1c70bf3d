#pragma once

class QNumEdit;

// Receiver of finished edits of a QNumEdit.
class QNumEditChange
{
public:
    virtual ~QNumEditChange() = default;
    virtual void numEditChanged(QNumEdit *edit, float value) = 0;
};
