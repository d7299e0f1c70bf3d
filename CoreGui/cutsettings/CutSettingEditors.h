#pragma once

#include <QVector>

class CutSetting;
class Prefs;
class Protocol;
class QWidget;

// Runs the cut settings editor that suits the device over the given layers, showing
// layers[current] first. On OK copies holds the edited settings, one per layer in order, and
// the answer is true; the layers themselves are left to the caller.
bool RunCutSettingEditor(QWidget *parent, const QVector<CutSetting *> &layers, int current, Protocol *protocol,
                         const Prefs *prefs, QVector<CutSetting> &copies);
