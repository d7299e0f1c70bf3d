#include "LayerWindowFixture.h"

#include "CutSettingEdit.h"
#include "LaserEvent.h"
#include "Protocol.h"
#include "ProtocolDescriptor.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Waits for the modal editor, lets `edit` work on it and presses a button; an editor that never
// opens ends the wait, and a stray modal window is rejected so that the test cannot hang.
void driveEditor(const std::function<void(CutSettingEdit &)> &edit, QDialogButtonBox::StandardButton button,
                 bool *opened)
{
    auto *timer = new QTimer;
    auto *tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *editor = qobject_cast<CutSettingEdit *>(modal);
        if (!editor && ++*tries < 200)
            return;
        timer->stop();
        timer->deleteLater();
        delete tries;
        if (!editor) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        *opened = true;
        edit(*editor);
        editor->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(button)->click();
    });
    timer->start(25);
}

// Types a value into a box as a user would: select all, type, Return.
void typeInto(QDoubleSpinBox *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

// As a new user would with a GRBL machine: a double-click on the layer row opens the editor, a
// new speed and start pause typed in and OK make one undo step; Cancel changes nothing.
TEST_F(LayerWindowTest, DoubleClickingALayerRowEditsItThroughTheEditor)
{
    std::unique_ptr<Protocol> grbl(ProtocolDescriptor::CreateProtocol(QStringLiteral("GRBL")));
    ASSERT_NE(grbl, nullptr);
    CurrentProtocol = grbl.get();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    addRect(3);
    SendLaserEvent(LE_LayersChanged);
    ASSERT_EQ(rowNames(), QStringList{"C03"});
    CutSetting *layer = vectorLayers[3];
    const CutSetting before(*layer);
    QTreeWidget *list = tree();
    // Speed and power: the other columns hold switches and a mode box of their own.
    const QPoint row = list->visualRect(list->model()->index(0, 3)).center();

    bool opened = false;
    driveEditor(
        [](CutSettingEdit &editor) {
            EXPECT_EQ(editor.currentIndex, 0);
            typeInto(editor.findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed")), QStringLiteral("42"));
            typeInto(editor.findChild<QDoubleSpinBox *>(QStringLiteral("sbStartPause")), QStringLiteral("150"));
        },
        QDialogButtonBox::Cancel, &opened);
    // The row is selected first: selecting it lays the quick settings out anew below the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
    ASSERT_EQ(window->selectedCutSetting(), layer);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
    ASSERT_TRUE(opened);
    EXPECT_EQ(undoCount(), 0) << "Cancel records nothing";
    EXPECT_TRUE(layer->diff(before).isEmpty());

    opened = false;
    driveEditor(
        [](CutSettingEdit &editor) {
            typeInto(editor.findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed")), QStringLiteral("42"));
            typeInto(editor.findChild<QDoubleSpinBox *>(QStringLiteral("sbStartPause")), QStringLiteral("150"));
        },
        QDialogButtonBox::Ok, &opened);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
    ASSERT_TRUE(opened);
    EXPECT_FLOAT_EQ(layer->subLayers[0].speed, 42.0f);
    EXPECT_FLOAT_EQ(layer->subLayers[0].startDelay, 150.0f) << "milliseconds as typed";
    EXPECT_EQ(undoCount(), 1);
    EXPECT_FALSE(layer->shapeTabs.active) << "the list resets the tab previews after the editor";
    GlobalUndoManager.undo();
    EXPECT_FLOAT_EQ(layer->subLayers[0].speed, before.subLayers[0].speed);
    EXPECT_FLOAT_EQ(layer->subLayers[0].startDelay, before.subLayers[0].startDelay);
}
