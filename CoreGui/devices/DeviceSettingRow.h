#pragma once

#include <QVector>

class QWidget;

// One profile setting of the device settings dialog and the control that edits it: a check box
// (bool), a spin box (int) or a double spin box (float). The dialog reads each row from the
// profile when it is shown and writes it back on OK; the conditions are the protocol's answers,
// taken when the rows are made.
struct DeviceSettingRow
{
    // What a double spin box shows of the stored value. Millimetres, Distance and Speed boxes
    // give back the stored value exactly while the user leaves them; Plain boxes give back what
    // they show.
    enum Unit { Plain, Millimetres, Distance, Speed };
    // What the control, and the widgets that go with it, become where the row is not offered.
    enum Absent {
        Untouched,       // left as they are (a group around them answers for them)
        Hidden,
        HiddenUnchecked, // hidden, and the box unchecked
        HiddenDisabled,  // hidden and disabled
        ShownOrHidden,   // shown where offered, hidden elsewhere
    };
    // A box's range in stored units, set when the row applies; digits < 0 leaves the form's.
    struct Range
    {
        float minimum = 0.0f;
        float maximum = 0.0f;
        float step = 0.0f;
        int digits = -1;
    };

    const char *key;
    QWidget *control;
    Unit unit;
    double fallback;           // when the profile lacks the key; 0 or 1 for a check box
    bool offered;              // read from the profile
    Absent absent;
    bool stored;               // written back on OK
    QVector<QWidget *> also;   // labels and unit texts that show and hide with the control
    Range range;
    bool applies = true;       // false: neither read nor shown nor hidden on load
};
