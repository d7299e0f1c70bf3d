#pragma once

class QString;
class QWidget;

// The name dialog of the art library: title, label, the name filled in and selected, at most
// maxLength characters, its overwrite box unchecked and disabled. True with the edited name on
// OK. A test's DialogScript answers it as a text question.
bool AskArtName(QWidget *parent, const QString &title, const QString &label, int maxLength, QString &name);
