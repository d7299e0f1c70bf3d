/*
 * Connects a dock's jog and command buttons to lambdas that append a name to calls, so the list
 * shows which signals came and in what order.
 */
#include "MachineControlRecorder.h"

#include <QPushButton>

void MachineControlRecorder::wire(QObject *dock)
{
    const char *const jogs[] = {"JogXPos", "JogXNeg", "JogYPos", "JogYNeg", "JogZPos", "JogZNeg", "JogAPos", "JogANeg"};
    auto button = [dock](const QString &name) { return dock->findChild<QPushButton *>(QStringLiteral("pb") + name); };
    for (int group = 0; group < 2; ++group) {
        for (int signal = 0; signal < 3; ++signal) {
            // Group 0 covers entries 0 to 3 (X and Y), group 1 entries 4 to 7 (Z and A). Each
            // group gets its pressed, clicked and released connections in that order.
            for (int k = group * 4; k < group * 4 + 4; ++k) {
                QPushButton *b = button(QLatin1String(jogs[k]));
                if (!b)
                    continue;
                const QString name = QLatin1String(jogs[k]);
                if (signal == 0)
                    connect(b, &QPushButton::pressed, this, [this, name] { calls << name + QStringLiteral("_pressed"); });
                else if (signal == 1)
                    connect(b, &QPushButton::clicked, this, [this, name] { calls << name + QStringLiteral("_clicked"); });
                else
                    connect(b, &QPushButton::released, this, [this, name] { calls << name + QStringLiteral("_released"); });
            }
        }
    }
    const char *const others[] = {"HomeXY", "QueryPos", "SetOrigin", "ClearOrigin", "SetFinishPos", "FocusZ", "GoToPos"};
    // Runs parallel to others, index by index. The two differ in one place: the button pbFocusZ is
    // recorded as Focus_clicked.
    const char *const slotNames[] = {"HomeXY", "QueryPos", "SetOrigin", "ClearOrigin", "SetFinishPos", "Focus", "GoToPos"};
    for (int k = 0; k < 7; ++k) {
        if (QPushButton *b = button(QLatin1String(others[k]))) {
            const QString name = QLatin1String(slotNames[k]) + QStringLiteral("_clicked");
            connect(b, &QPushButton::clicked, this, [this, name] { calls << name; });
        }
    }
}
