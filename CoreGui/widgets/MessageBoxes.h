#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

// The program's modal message boxes with its own alert pictures. A null parent means the
// main window.

enum MessagePicture {
    MessagePicture_None,
    MessagePicture_Information,
    MessagePicture_Question,
    MessagePicture_Warning,
    MessagePicture_Critical,
    MessagePicture_Success
};

void LoadMessageIcons();
bool MessageIconsLoaded();
QPixmap MessageIcon(MessagePicture picture);

bool ShowMessage(const QString &title, const QString &text, const QPixmap &picture, bool yesNo,
                 bool defaultYes, QWidget *parent = nullptr);
bool ShowTwoButtonMessage(const QString &title, const QString &text, const QString &otherText,
                          const QPixmap &picture, bool defaultOk, QWidget *parent = nullptr);
// Three buttons, or two when third is empty; answers the index of the button pressed, -1 for none.
int ShowChoice(const QString &title, const QString &text, const QString &first, const QString &second,
               const QString &third, int defaultIndex, const QPixmap &picture, QWidget *parent = nullptr);

bool ShowInfoMessage(const QString &title, const QString &text, bool yesNo = false, bool defaultYes = true,
                     QWidget *parent = nullptr);
bool ShowQuestionMessage(const QString &title, const QString &text, bool yesNo = true, bool defaultYes = true,
                         QWidget *parent = nullptr);
bool ShowWarningMessage(const QString &title, const QString &text, bool yesNo = false, bool defaultYes = true,
                        QWidget *parent = nullptr);
bool ShowCriticalMessage(const QString &title, const QString &text, bool yesNo = false, bool defaultYes = true,
                         QWidget *parent = nullptr);
bool ShowSuccessMessage(const QString &title, const QString &text, bool yesNo = false, bool defaultYes = true,
                        QWidget *parent = nullptr);
bool ShowPlainMessage(const QString &title, const QString &text, bool yesNo = false, bool defaultYes = true,
                      QWidget *parent = nullptr);

bool ShowWarningTwoButtonMessage(const QString &title, const QString &text, const QString &otherText,
                                 bool defaultOk, QWidget *parent = nullptr);
bool ShowCriticalTwoButtonMessage(const QString &title, const QString &text, const QString &otherText,
                                  bool defaultOk, QWidget *parent = nullptr);

// One line of text asked for, starting from text; a null string when cancelled.
QString AskText(const QString &title, const QString &label, const QString &text, QWidget *parent = nullptr);

// Three buttons under the question picture; the default index as ShowChoice takes it.
int ShowQuestionChoice(const QString &title, const QString &text, const QString &first, const QString &second,
                       const QString &third, int defaultIndex, QWidget *parent = nullptr);
int ShowWarningChoice(const QString &title, const QString &text, const QString &first, const QString &second,
                      const QString &third, int defaultIndex, QWidget *parent = nullptr);
int ShowCriticalChoice(const QString &title, const QString &text, const QString &first, const QString &second,
                       const QString &third, int defaultIndex, QWidget *parent = nullptr);
