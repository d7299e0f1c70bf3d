// A new user's way through the text features: a text drawn on the canvas, a favourite font
// chosen in the options bar, the text edited in its dialog and the edit undone, then a CSV file
// loaded in the variable text dock and its row previewed with Test.
#include "EditTextDialog.h"
#include "EditWindow.h"
#include "MainWindow.h"
#include "NamedChild.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "QNumEntry.h"
#include "QTextOptions.h"
#include "QXYControl.h"
#include "QZTFontComboBox.h"
#include "TestFiles.h"
#include "TextShape.h"
#include "UndoManager.h"
#include "VariableTextFormat.h"
#include "VariableTextSettings.h"
#include "VariableTextWidget.h"
#include "ZTTextEdit.h"
#include "ShapeList.h"

#include "DialogScript.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(TextEditingEndToEnd, DrawChooseAFavouriteEditUndoAndPreviewACsvRow)
{
    DialogScript script;
    MainWindow window;
    ASSERT_TRUE(GlobalPrefs);
    GlobalPrefs->fontFavorites = {{0, QStringLiteral("DejaVu Serif")}};
    emit qApp->fontDatabaseChanged();

    // Draw: a click with the text tool, two letters, and back to the selection tool.
    auto *canvas = namedChild<EditWindow>(&window, "ewEdit");
    ASSERT_TRUE(canvas);
    window.setTool(6);
    const QPoint at = canvas->rect().center();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    QTest::keyClicks(canvas, QStringLiteral("Hi"));
    window.setTool(1);
    ASSERT_TRUE(CurrentDocument);
    auto *text = dynamic_cast<TextShape *>(CurrentDocument->firstShape());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, QStringLiteral("Hi"));
    const QString fontBefore = text->font.name;
    window.setSelection({text});

    // The favourite font, chosen in its row under "Favorite": one undo step.
    auto *bar = namedChild<QTextOptions>(&window, "QTextOptions");
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->selectedTexts(), QVector<TextShape *>{text});
    ASSERT_EQ(bar->fcFont->itemText(1), QStringLiteral("DejaVu Serif"));
    const QString undoBefore = GlobalUndoManager.undoText();
    bar->fcFont->setCurrentIndex(1);
    EXPECT_EQ(text->font.name, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Set text font"));

    // Edit Text: two lines typed, OK, and one undo puts the old string back.
    window.findChild<QAction *>(QStringLiteral("actionEdit_Text"))->trigger();
    auto *dialog = window.findChild<EditTextDialog *>();
    ASSERT_TRUE(dialog);
    dialog->textEdit->selectAll();
    QTest::keyClicks(dialog->textEdit, QStringLiteral("one"));
    QTest::keyClick(dialog->textEdit, Qt::Key_Return);
    QTest::keyClicks(dialog->textEdit, QStringLiteral("two"));
    EXPECT_EQ(text->text, QStringLiteral("one\ntwo"));
    // The dialog's own bar sets the height; once closed, the window's bar shows it too.
    ASSERT_TRUE(dialog->txtOptions);
    dialog->txtOptions->sbHeight->setValueInUnits(12.5f, QNumEntry::Units_Millimetres);
    emit dialog->txtOptions->sbHeight->editingFinished();
    dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(text->text, QStringLiteral("one\ntwo"));
    EXPECT_FLOAT_EQ(text->height, 12.5f);
    EXPECT_FLOAT_EQ(bar->sbHeight->valueInUnits(QNumEntry::Units_Millimetres), 12.5f);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Edit Text Shape"));
    GlobalUndoManager.undo();
    EXPECT_EQ(text->text, QStringLiteral("Hi"));
    EXPECT_EQ(text->font.name, QStringLiteral("DejaVu Serif"));
    GlobalUndoManager.undo();
    EXPECT_EQ(text->font.name, fontBefore);
    EXPECT_EQ(GlobalUndoManager.undoText(), undoBefore);

    // The dock: a CSV file, Next, and Test held shows row 1.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("names.csv"));
    writeFileBytes(csv, "Anna\nBen\nCleo\n");
    text->setText(QStringLiteral("%0"));
    text->evalType = 2;
    auto *dock = namedChild<VariableTextWidget>(&window, "dwVariableText");
    ASSERT_TRUE(dock);
    script.answerFiles({csv});
    dock->pbBrowse->click();
    EXPECT_TRUE(script.unexpected().isEmpty());
    dock->pbNext->click();
    emit dock->pbTest->pressed();
    EXPECT_EQ(text->evaluatedText(), QStringLiteral("Ben"));
    emit dock->pbTest->released();
    EXPECT_EQ(text->evaluatedText(), QStringLiteral("%0"));

    GlobalUndoManager.clear();
    GlobalVariableText = VariableTextSettings();
}

// A text just typed takes its first change from the bar as a step of its own: Edit reads the
// change, one undo takes back the change and leaves the text, the next the whole text; the tool
// bar's size follows the change at once. The bar stayed bound to the new text without undo
// steps: the change hid inside "Create Text" and the size kept the old height.
TEST(TextEditingEndToEnd, TheFirstBarChangeOfANewTextIsAStepOfItsOwn)
{
    DialogScript script;
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *canvas = namedChild<EditWindow>(&window, "ewEdit");
    auto *bar = namedChild<QTextOptions>(&window, "QTextOptions");
    auto *undo = window.findChild<QAction *>(QStringLiteral("actionUndo"));
    ASSERT_TRUE(canvas && bar && undo);
    const QList<QXYControl *> controls = window.findChildren<QXYControl *>();
    ASSERT_GE(controls.size(), 2);
    QNumEntry *shownHeight = controls.at(1)->yEntry();

    window.findChild<QAction *>(QStringLiteral("actionEditText"))->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    QTest::keyClicks(canvas, QStringLiteral("Hi"));
    QTest::keyClick(canvas, Qt::Key_Escape);
    window.findChild<QAction *>(QStringLiteral("actionSelect"))->trigger();
    ASSERT_TRUE(CurrentDocument);
    auto *text = dynamic_cast<TextShape *>(CurrentDocument->firstShape());
    ASSERT_TRUE(text);
    ASSERT_EQ(window.selection()->shapes, QVector<Shape *>{text}) << "the text stays selected";
    EXPECT_EQ(undo->text().toStdString(), "Undo Create Text");
    const float typedHeight = text->height;
    const float boundsBefore = text->boundingBox().height;
    ASSERT_NE(typedHeight, 40.0f);

    bar->sbHeight->setFocus();
    bar->sbHeight->selectAll();
    QTest::keyClicks(bar->sbHeight, QStringLiteral("40"));
    QTest::keyClick(bar->sbHeight, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(text->height, 40.0f);
    const float boundsAfter = text->boundingBox().height;
    EXPECT_GT(boundsAfter, boundsBefore);
    EXPECT_EQ(undo->text().toStdString(), "Undo Set text height");
    EXPECT_NEAR(shownHeight->valueInUnits(QNumEntry::Units_Millimetres), boundsAfter, 0.01f)
        << "the tool bar shows the new size";

    undo->trigger();
    ASSERT_EQ(CurrentDocument->firstShape(), text) << "the text as typed stays";
    EXPECT_FLOAT_EQ(text->height, typedHeight);
    EXPECT_EQ(undo->text().toStdString(), "Undo Create Text");
    undo->trigger();
    EXPECT_EQ(CurrentDocument->firstShape(), nullptr);
    GlobalUndoManager.clear();
}

} // namespace
