// The window of the command-step tests with a device of their own type, which keeps a focus
// offset, records its calls and the firmware handed to it.
#pragma once

#include "DeviceWindowFixture.h"

#include "ArrayShape.h"
#include "BarCodeShape.h"
#include "BarCodeWidget.h"
#include "CameraTypeChooser.h"
#include "CanvasDrag.h"
#include "ConvertToBitmapDialog.h"
#include "DialogLauncher.h"
#include "DocumentFixtures.h"
#include "EditTextDialog.h"
#include "FakeJobProtocol.h"
#include "GridArrayDialog.h"
#include "GroupShape.h"
#include "HelpData.h"
#include "LensCalibrationWizard.h"
#include "MeasureToolDialog.h"
#include "NextModal.h"
#include "OffsetDialog.h"
#include "Palette.h"
#include "PolylineFixtures.h"
#include "ProtocolDescriptor.h"
#include "ProtocolMsgCallback.h"
#include "QNumEntry.h"
#include "QTextOptions.h"
#include "QZTFontComboBox.h"
#include "RadialArrayDialog.h"
#include "SettingsDialog.h"
#include "SupportData.h"
#include "TextShape.h"
#include "ToolReturnTimer.h"
#include "TraceImageDialog.h"
#include "UrlRecorder.h"
#include "DeviceInWindow.h"
#include "WorkArea.h"
#include "ZTTextEdit.h"

#include "ui_SettingsDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <string>

// The device of these tests: keeps a focus offset, records the calls and the firmware handed to
// it, and answers for its Z axis and its pausing as a test sets them.
class StepsMachine : public FakeJobProtocol
{
public:
    StepsMachine()
    {
        type = nextType;
        console = true; // its reports reach the console, where the hints are raised
    }
    bool ReadFocusOffset(float &offset) override
    {
        calls << QStringLiteral("ReadFocusOffset");
        offset = focusOffset;
        return true;
    }
    bool WriteFocusOffset(float offset) override
    {
        calls << QStringLiteral("WriteFocusOffset %1").arg(double(offset));
        return true;
    }
    bool UpdateFirmware(const QByteArray &image, const QByteArray &onBoot, const QByteArray &config) override
    {
        firmware = {"core", image, onBoot, config};
        return true;
    }
    bool UpdateFirmware(const QByteArray &image, const QByteArray &path) override
    {
        firmware = {"pro", image, path};
        return true;
    }
    bool SupportsZ() override { return zAxis; }
    bool PausesNatively() override { return pausesNatively; }
    void LoadDeviceSettings() override { calls << QStringLiteral("LoadDeviceSettings"); }
    QList<QByteArray> firmware;
    bool zAxis = true;
    bool pausesNatively = false;
    float focusOffset = 0.0f;
    static inline QString nextType = QStringLiteral("Test");
};


class WindowStepsTest : public DeviceWindowTest
{
protected:
    void TearDown() override
    {
        DeviceWindowTest::TearDown();
        StepsMachine::nextType = QStringLiteral("Test");
    }
    // A device of the test type chosen in the window's own device list, connected.
    StepsMachine *connectMachine()
    {
        return chooseDeviceInWindow<StepsMachine>(*window, QStringLiteral("Window Steps Machine"),
                                                  QStringLiteral("Window Steps Machine"));
    }
    RectShape *rect(const QString &name, float x, float y, float w = 10, float h = 10)
    {
        auto *r = new RectShape(w, h);
        r->translate(Point2(x + w / 2, y + h / 2));
        r->cutSetting = layerCutSetting(1, false);
        CurrentDocument->addShape(r, true);
        names.insert(r, name);
        return r;
    }
    QStringList topLevel() const
    {
        QStringList out;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape()) {
            if (s->type() != Shape::Kind_Group) {
                out << names.value(s, QStringLiteral("?"));
                continue;
            }
            QStringList members;
            for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = c->nextShape())
                members << names.value(c, QStringLiteral("?"));
            out << QLatin1Char('(') + members.join(QLatin1Char(' ')) + QLatin1Char(')');
        }
        return out;
    }
    // The window on screen at a laptop's size, for the steps that need it shown.
    void showWindow()
    {
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QAction *action(const char *name)
    {
        QAction *a = child<QAction>(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    QHash<const Shape *, QString> names;
};
