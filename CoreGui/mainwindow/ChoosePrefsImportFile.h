#pragma once

#include <QString>

class QWidget;

// Lets the user choose preferences or a settings bundle to import. Empty when refused (a project
// is open), cancelled, or the overwrite question is answered No; the question is asked only for
// a "ztprefs" file and only when confirmOverwrite is set.
QString ChoosePrefsImportFile(bool confirmOverwrite, QWidget *parent = nullptr);
// The refusal while a project is open, shared with loading a preferences backup.
QString ActiveProjectPrefsRefusal();
