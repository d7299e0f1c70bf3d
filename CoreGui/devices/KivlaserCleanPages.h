#pragma once

#include <QString>

class QWizard;
class QWizardPage;

// The look both lens cleaning wizards share.
namespace KivlaserCleanPages {

// Mac style, the background picture, "Continue" on Next, no Cancel button, 970 by 560.
void setUpWizard(QWizard *wizard, bool fixedSize);
// Fills the page: the heading, the picture (a file in ":/res/kivlaser/", none when empty) and the
// instruction text, all rich text.
void fill(QWizardPage *page, const char *objectName, const QString &heading, const char *picture,
          const QString &text);
// "<b>label</b>" then the title, as the headings write them.
QString heading(const QString &label, const QString &title, bool titleOnNewLine);

} // namespace KivlaserCleanPages
