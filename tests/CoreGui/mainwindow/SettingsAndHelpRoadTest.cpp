// The settings dialog, help and messages from the window: what OK and Cancel keep, the hot key
// editor's save, the help pages and links, support data and the message line's colours.
#include "WindowStepsFixture.h"

#include "AppFolders.h"
#include "HotKeyEditor.h"
#include "HotKeyManager.h"

#include <QFileInfo>
#include <QListWidget>
#include <QTreeWidget>
#include <QJsonDocument>
#include <QTimer>

// What the Settings dialog changed reaches the window once it is closed with OK: the arrange bar
// of the new mode, the restart notice of a camera change, palette buttons redrawn with or without
// their labels, the tool bars' icon size, the material height shown from the document, the font
// height in the window's style and the auto-save interval at once.
TEST_F(WindowStepsTest, SettingsChangesReachTheWindowAfterOk)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const auto runSettings = [&](const std::function<void(Ui_SettingsDialog *)> &drive) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<SettingsDialog *>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                seen = true;
                drive(dialog->form());
                QTest::mouseClick(dialog->form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            }
        });
        action("actionSettings")->trigger();
        EXPECT_TRUE(seen) << "no preferences dialog";
    };
    const auto notices = [&] {
        int n = 0;
        for (const DialogScript::Question &q : script.questions())
            if (q.title == QLatin1String("Camera system change")) {
                EXPECT_EQ(q.text, QStringLiteral("The camera system change will not take effect until you restart Zentrel"));
                ++n;
            }
        return n;
    };
    auto *arrangeLong = child<QToolBar>("tbArrangeLong");
    auto *arrange = child<QToolBar>("tbArrangement");
    auto *material = child<QDoubleSpinBox>("sbMaterialHeight");
    ASSERT_TRUE(arrangeLong && arrange && material);
    CurrentDocument->materialHeight = 3.5f;
    const QImage iconBefore = paletteAction(1)->icon().pixmap(32, 32).toImage();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "to simple mode" : "back to full mode");
        arrangeLong->hide();
        arrange->hide();
        const bool simpleBefore = GlobalPrefs->simpleMode;
        const int noticesBefore = notices();
        runSettings([&](Ui_SettingsDialog *ui) {
            ui->cbSimpleMode->click();
            (ui->rbUseDefaultCapture->isChecked() ? ui->rbUseCustomCapture : ui->rbUseDefaultCapture)->click();
            ui->cbShowPaletteLabels->click();
            ui->hsIconSize->setValue(round == 0 ? 4 : 1);
        });
        ASSERT_NE(GlobalPrefs->simpleMode, simpleBefore);
        EXPECT_EQ(arrange->isHidden(), !GlobalPrefs->simpleMode);
        EXPECT_EQ(arrangeLong->isHidden(), GlobalPrefs->simpleMode);
        EXPECT_EQ(notices(), noticesBefore + 1);
        const QImage icon = paletteAction(1)->icon().pixmap(32, 32).toImage();
        EXPECT_EQ(icon == iconBefore, round == 1) << "labels on, then off again";
        const int side = round == 0 ? 40 : 18; // icon steps 4 and 1
        EXPECT_EQ(child<QToolBar>("tbMain")->iconSize(), QSize(side, side));
        EXPECT_EQ(child<QToolBar>("tbCutPalette")->iconSize(), QSize(side, side));
        EXPECT_NEAR(material->value(), 3.5, 1e-4);
    }
    const int noticesBefore = notices();
    runSettings([](Ui_SettingsDialog *) {});
    EXPECT_EQ(notices(), noticesBefore) << "no camera change, no notice";

    // The font height reaches the window's style; the auto-save interval takes effect at once.
    runSettings([](Ui_SettingsDialog *ui) {
        ui->hsFontSize->setValue(14);
        ui->sbAutoSaveMinutes->setValue(0);
    });
    EXPECT_TRUE(window->styleSheet().contains(QStringLiteral("QWidget, QStatusBar {font-size: 14px}")));
    EXPECT_TRUE(window->styleSheet().contains(QStringLiteral("QMenu {font-size: 15px}")));
    EXPECT_FALSE(window->isAutoSaveRunning()) << "0 minutes: no auto-save";
    runSettings([](Ui_SettingsDialog *ui) { ui->sbAutoSaveMinutes->setValue(2); });
    EXPECT_EQ(GlobalPrefs->autoSaveSeconds, 120);
    EXPECT_TRUE(window->isAutoSaveRunning());
}

// The icon size slider shows its size on the tool bars while the Settings dialog is open; a
// cancel keeps the stored size, so the window puts the bars back to it once the dialog is gone.
TEST_F(WindowStepsTest, CancelledSettingsPutTheStoredToolIconSizeBack)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    auto *main = child<QToolBar>("tbMain");
    auto *palette = child<QToolBar>("tbCutPalette");
    ASSERT_TRUE(main && palette);
    const int stored = GlobalPrefs->toolButtonSize;
    ASSERT_NE(stored, 4);
    const QSize before = main->iconSize();
    QSize whileOpen;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<SettingsDialog *>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            seen = true;
            dialog->form()->hsIconSize->setValue(4);
            whileOpen = main->iconSize();
            QTest::mouseClick(dialog->form()->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        }
    });
    action("actionSettings")->trigger();
    ASSERT_TRUE(seen) << "no preferences dialog";
    EXPECT_EQ(whileOpen, QSize(40, 40)) << "step 4 shown while the slider is there";
    EXPECT_EQ(GlobalPrefs->toolButtonSize, stored) << "a cancel stores nothing";
    EXPECT_EQ(main->iconSize(), before);
    EXPECT_EQ(palette->iconSize(), before);
}

// The highlighted status message: a strong and a mild colour; a second message while one shows
// keeps the normal colour the first remembered, so clearing brings the normal colour back.
TEST_F(WindowStepsTest, HighlightedMessagesClearBackToTheNormalColour)
{
    auto *label = child<QLabel>("messageLabel");
    ASSERT_NE(label, nullptr);
    const QColor normal = label->palette().color(QPalette::Window);
    window->setHighlitMessage(QStringLiteral("first"), true);
    EXPECT_EQ(label->text(), QStringLiteral("first"));
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(label->palette().color(g, QPalette::Window), QColor(160, 255, 255));
    EXPECT_TRUE(label->autoFillBackground());
    window->setHighlitMessage(QStringLiteral("second"), false);
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(192, 255, 192));
    window->ClearHighlitMessage_Slot();
    EXPECT_EQ(label->text(), QString());
    EXPECT_EQ(label->palette().color(QPalette::Window), normal);
    label->setText(QStringLiteral("plain"));
    window->ClearHighlitMessage_Slot();
    EXPECT_EQ(label->text(), QStringLiteral("plain")) << "nothing to clear without a highlight";
}

// Context help (F1) opens the documentation page of what lies under the pointer: the canvas by
// its tool, then the tool bar buttons, the docks, the group buttons and the tool bars, in that
// order; nothing known under the pointer opens Help and Notes. A widget that is not shown never
// matches: its rectangle would send the user to the page of something they cannot see.
TEST_F(WindowStepsTest, ContextHelpOpensThePageOfWhatIsUnderThePointer)
{
    UrlRecorder urls;
    QList<int> helpTabs;
    window->dialogLauncher().add(QStringLiteral("HelpDialog"), [&](const DialogLauncher::Inputs &in) {
        helpTabs << in.tab;
        auto *d = new QDialog(in.parent);
        QTimer::singleShot(0, d, &QDialog::accept);
        return d;
    });
    window->resize(1400, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    GlobalPrefs->helpBaseUrl = QStringLiteral("http://127.0.0.1:9/docs");
    const auto pageFor = [&](QPoint global) {
        QCursor::setPos(global);
        urls.opened.clear();
        window->help_action_triggered();
        return urls.opened.isEmpty() ? QString() : urls.opened.last().toString();
    };
    const QString base = QStringLiteral("http://127.0.0.1:9/docs");

    auto *canvas = child<EditWindow>("ewEdit");
    const QPoint onCanvas = canvas->mapToGlobal(canvas->rect().center());
    const struct
    {
        int tool;
        const char *page; // null: falls through to Help and Notes
    } tools[] = {{2, "/UI/CreationTools.html#draw-lines-tool"},  {3, "/UI/CreationTools.html#rectangle-tool"},
                 {4, "/UI/CreationTools.html#ellipse-tool"},     {5, "/UI/CreationTools.html#polygon-tool"},
                 {6, "/UI/FontsAndText.html"},                   {7, "/UI/CreationTools.html#click-to-move-tool"},
                 {11, "/Tools/EditNodes.html"},                  {1, nullptr},
                 {8, nullptr}};
    for (const auto &t : tools) {
        SCOPED_TRACE(t.tool);
        window->setTool(t.tool);
        helpTabs.clear();
        const QString page = pageFor(onCanvas);
        if (t.page) {
            EXPECT_EQ(page, base + QLatin1String(t.page));
            EXPECT_TRUE(helpTabs.isEmpty());
        } else {
            EXPECT_EQ(page, QString());
            EXPECT_EQ(helpTabs, QList<int>{1}) << "Help and Notes on its Notes tab: no preferences at start";
        }
    }

    window->setTool(1);
    const struct
    {
        const char *container;
        const char *action; // null: the whole widget
        const char *page;
    } widgets[] = {
        {"tbTools", "actionSelect", "/UI/CreationTools.html#selection-tool"},
        {"tbTools", "actionDraw_Lines", "/UI/CreationTools.html#draw-lines-tool"},
        {"tbTools", "actionRectangle", "/UI/CreationTools.html#rectangle-tool"},
        {"tbTools", "actionEllipse", "/UI/CreationTools.html#ellipse-tool"},
        {"tbTools", "actionPolygon", "/UI/CreationTools.html#polygon-tool"},
        {"tbTools", "actionEditNodes", "/Tools/EditNodes.html"},
        {"tbTools", "actionEditText", "/UI/FontsAndText.html"},
        {"tbTools", "actionMeasure", "/Tools/MeasureTool.html"},
        {"tbBoolTools", "actionOffset", "/ModifierTools.html#offset"},
        {"tbBoolTools", "actionWeld_Shapes", "/ModifierTools.html#weld"},
        {"tbBoolTools", "actionBoolean_Tools", "/ModifierTools.html#boolean-union"},
        {"tbBoolTools", "actionUnion", "/ModifierTools.html#boolean-union"},
        {"tbBoolTools", "actionSubtract", "/ModifierTools.html#boolean-subtract"},
        {"tbBoolTools", "actionIntersection", "/ModifierTools.html#boolean-intersection"},
        {"tbBoolTools", "actionGrid_Array", "/ModifierTools.html#grid-array"},
        {"tbBoolTools", "actionCircularArray", "/ModifierTools.html#radial-array-circular-array"},
        {"tbBoolTools", "actionStart_Points", "/ModifierTools.html#start-point-editor"},
        {"tbBoolTools", "actionRound_Corners", "/ModifierTools.html#radiused-corners"},
        {"dwCuts", nullptr, "/UI/CutsAndLayers.html"},
        {"dwLaser", nullptr, "/UI/LaserWindow.html"},
        {"dwMove", nullptr, "/UI/MoveWindow.html"},
        {"dwConsole", nullptr, "/UI/ConsoleWindow.html"},
        {"dwShapeProperties", nullptr, "/UI/ShapeProperties.html"},
        {"dwCutLibrary", nullptr, "/UI/MaterialLibrary.html"},
        {"dwCamera", nullptr, "/Camera/index.html"},
        {"dwLaserFiles", nullptr, "/UI/FileListWindow.html"},
        {"dwVariableText", nullptr, "/Tools/VariableText.html"},
        {"tbCutPalette", nullptr, "/BeginnerUITour.html#color-palette"},
        {"tbArrangement", "actionGroup", "/UI/ArrangementToolbar.html#group-and-ungroup"},
        {"tbArrangeLong", "actionGroup", "/UI/ArrangementToolbar.html#group-and-ungroup"},
        {"tbArrangement", "actionUngroup", "/UI/ArrangementToolbar.html#group-and-ungroup"},
        {"tbArrangeLong", "actionUngroup", "/UI/ArrangementToolbar.html#group-and-ungroup"},
        {"tbNumericEdits", nullptr, "/UI/NumericEdits.html"},
        {"tbText", nullptr, "/UI/FontsAndText.html"},
        {"tbMain", "actionPreview", "/UI/Preview.html"},
        {"tbMain", "actionDevice_Settings", "/UI/DeviceSettings.html"},
        {"tbArrangeLong", nullptr, "/UI/ArrangementToolbar.html"},
        {"tbArrangement", nullptr, "/UI/ArrangementToolbar.html"},
    };
    QStringList checked, hidden;
    QList<QRect> earlier; // the frames of the entries before, shown
    for (const auto &w : widgets) {
        const QString name = QLatin1String(w.container) + (w.action ? QLatin1Char('/') + QLatin1String(w.action) : QString());
        SCOPED_TRACE(name.toStdString());
        QWidget *target = child<QWidget>(w.container);
        ASSERT_NE(target, nullptr);
        if (w.action)
            target = static_cast<QToolBar *>(target)->widgetForAction(action(w.action));
        if (!target || !target->isVisible()) {
            hidden << name;
            continue;
        }
        // A button at its centre; a dock or bar just inside a corner, off its buttons. Floating
        // docks may overlap: a point that an earlier entry covers goes to that entry, by the order.
        const QRect frame(target->mapToGlobal(QPoint(0, 0)), target->frameSize());
        QList<QPoint> candidates;
        if (w.action)
            candidates << frame.center();
        else
            candidates << frame.topLeft() + QPoint(3, 3) << frame.bottomRight() - QPoint(3, 3)
                       << QPoint(frame.right() - 3, frame.top() + 3) << QPoint(frame.left() + 3, frame.bottom() - 3);
        bool done = false;
        for (const QPoint &at : qAsConst(candidates)) {
            if (std::any_of(earlier.begin(), earlier.end(), [&](const QRect &r) { return r.contains(at); }))
                continue;
            EXPECT_EQ(pageFor(at), base + QLatin1String(w.page));
            checked << name;
            done = true;
            break;
        }
        if (!done)
            hidden << name + QStringLiteral(" (covered)");
        earlier << frame;
    }
    EXPECT_TRUE(checked.contains(QStringLiteral("tbTools/actionSelect")));
    EXPECT_TRUE(checked.contains(QStringLiteral("dwCuts")));
    EXPECT_TRUE(checked.contains(QStringLiteral("dwLaser")));
    EXPECT_TRUE(checked.contains(QStringLiteral("tbMain/actionPreview")));
    EXPECT_GE(checked.size(), 20) << "not shown: " << hidden.join(' ').toStdString();
}

// Generate Support Data copies the report and says so; only with both Ctrl and Shift held it
// opens the report viewer instead and copies nothing (either key alone copies). Import Bundle
// asks for one bundle file in the documents folder; a cancel imports nothing.
TEST_F(WindowStepsTest, SupportDataAndBundleImportFromTheHelpAndFileMenus)
{
    const auto noticesTitled = [&](const char *title) {
        int n = 0;
        for (const DialogScript::Question &q : script.questions())
            n += q.title == QLatin1String(title);
        return n;
    };
    // A viewer, wanted or not, is counted and closed, so that no row waits on it.
    int viewers = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&viewers] {
        if (auto *d = qobject_cast<HelpData *>(QApplication::activeModalWidget())) {
            ++viewers;
            d->reject();
        }
    });
    watch.start(10);
    const struct
    {
        const char *name;
        Qt::KeyboardModifiers held;
        bool viewer;
    } rows[] = {
        {"no key", Qt::NoModifier, false},
        {"Ctrl alone", Qt::ControlModifier, false},
        {"Shift alone", Qt::ShiftModifier, false},
        {"Ctrl and Shift", Qt::ControlModifier | Qt::ShiftModifier, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        const int notices = noticesTitled("Support Data");
        const int shown = viewers;
        KeyboardModifiers::hold(row.held);
        action("actionGenerate_Support_Data")->trigger();
        KeyboardModifiers::release();
        EXPECT_EQ(viewers - shown, row.viewer ? 1 : 0);
        if (row.viewer) {
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
            EXPECT_EQ(noticesTitled("Support Data"), notices) << "no notice";
            continue;
        }
        EXPECT_NE(QApplication::clipboard()->text(), QStringLiteral("before"));
        EXPECT_FALSE(DecodeSupportData(QApplication::clipboard()->text()).isEmpty());
        ASSERT_EQ(noticesTitled("Support Data"), notices + 1);
        EXPECT_EQ(script.questions().last().text,
                  QStringLiteral("Support Data has been copied to the clipboard. Please paste into support ticket."));
    }
    watch.stop();

    script.answerFiles({});
    const int asked = script.questions().size();
    action("actionImport_Bundle")->trigger();
    ASSERT_EQ(script.questions().size(), asked + 1);
    EXPECT_EQ(script.questions().last().kind, QStringLiteral("file"));
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Import Bundle"));
    EXPECT_EQ(script.lastFilters, QStringList{QStringLiteral("Zentrel Bundle (*.ztzip *.ztvendor)")});
    EXPECT_EQ(script.lastFolder, DocumentsDir());
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// Edit Hotkeys › OK writes "hotkeys.json" in the preferences folder; when it cannot (here a
// folder holds the name) a box over the window gives the reason and nothing replaces the file.
// Without a word the shortcuts looked saved and were gone at the next start.
TEST_F(WindowStepsTest, EditHotkeysSaysWhenItsFileCannotBeSaved)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const QString file = CachedPrefsDir() + QStringLiteral("/hotkeys.json");
    const auto runEditor = [&] {
        bool seen = false;
        onNextModal<HotKeyEditor>([&](HotKeyEditor *editor) {
            seen = true;
            auto *box = editor->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        action("actionEdit_Hotkeys")->trigger();
        EXPECT_TRUE(seen) << "no hot key editor";
    };
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    const int asked = script.questions().size();
    runEditor();
    EXPECT_TRUE(QFileInfo(file).isDir());
    ASSERT_TRUE(QDir(file).removeRecursively());
    ASSERT_EQ(script.questions().size(), asked + 1);
    const QString prefix = QStringLiteral("The hotkeys could not be saved: ");
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Hotkey Editor"));
    EXPECT_TRUE(script.questions().last().text.startsWith(prefix)) << script.questions().last().text.toStdString();
    EXPECT_GT(script.questions().last().text.size(), prefix.size()) << "the reason follows";

    runEditor();
    EXPECT_EQ(script.questions().size(), asked + 1) << "a save that works says nothing";
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(saved.readAll()).isObject());
    saved.close();
    QFile::remove(file);
}

// The four view modes sit indented under View > Style with a "-  " in their texts; the hot key
// editor lists them without it. Any other command keeps its text as it is, a "-  " included.
TEST_F(WindowStepsTest, HotkeyEditorListsTheViewModesWithoutTheirIndent)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    QMenu *view = nullptr;
    for (QWidget *w : child<QAction>("actionView_Filled_Smooth")->associatedWidgets())
        view = view ? view : qobject_cast<QMenu *>(w);
    ASSERT_NE(view, nullptr);
    QAction *other = view->addAction(QStringLiteral("-  Other &View"));
    other->setObjectName(QStringLiteral("actionView_Other"));
    // The hot keys know the window's actions as the program's start makes them known.
    struct Hotkeys
    {
        Hotkeys(QWidget *w, const QString &file) { HotKeyManager::instance().init(w, file); }
        ~Hotkeys() { HotKeyManager::instance().clear(); }
    } hotkeysOf(window.get(), CachedPrefsDir() + QStringLiteral("/no-hotkeys.json"));

    QMap<QString, QString> labels; // object name -> the row's text, over every category
    bool seen = false;
    onNextModal<HotKeyEditor>([&](HotKeyEditor *editor) {
        seen = true;
        auto *categories = editor->findChild<QListWidget *>(QStringLiteral("lwCategories"));
        auto *commands = editor->findChild<QTreeWidget *>(QStringLiteral("twCommands"));
        for (int c = 0; c < categories->count(); ++c) {
            categories->setCurrentRow(c);
            for (int i = 0; i < commands->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *row = commands->topLevelItem(i);
                labels.insert(row->data(0, Qt::UserRole).toString(), row->text(0));
            }
        }
        editor->reject();
    });
    action("actionEdit_Hotkeys")->trigger();
    ASSERT_TRUE(seen) << "no hot key editor";
    const struct
    {
        const char *name;
        const char *label;
    } rows[] = {
        {"actionView_Wireframe_Coarse", "Wireframe / Coarse"},
        {"actionView_Wireframe_Smooth", "Wireframe / Smooth"},
        {"actionView_Filled_Coarse", "Filled / Coarse"},
        {"actionView_Filled_Smooth", "Filled / Smooth"},
        {"actionView_Other", "-  Other View"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(labels.contains(QLatin1String(r.name))) << "not listed";
        EXPECT_EQ(labels.value(QLatin1String(r.name)).toStdString(), r.label);
    }
}

// Each help link opens its one address, where the preferences keep it.
TEST_F(WindowStepsTest, HelpLinksOpenTheirOneAddressEach)
{
    UrlRecorder urls;
    const QString site = QStringLiteral("http://127.0.0.1:9/");
    GlobalPrefs->helpBaseUrl = site + QStringLiteral("docs");
    GlobalPrefs->videoTutorialsUrl = site + QStringLiteral("tutorials");
    GlobalPrefs->pdfDocumentationUrl = site + QStringLiteral("pdf");
    GlobalPrefs->supportForumUrl = site + QStringLiteral("forum");
    GlobalPrefs->umbrixCommunityUrl = site + QStringLiteral("umbrix-community");
    GlobalPrefs->umbrixHelpCenterUrl = site + QStringLiteral("umbrix-help");
    GlobalPrefs->tivaneHelpCenterUrl = site + QStringLiteral("tivane-help");
    GlobalPrefs->vantrelSupportUrl = site + QStringLiteral("vantrel");
    GlobalPrefs->ondrellSupportUrl = site + QStringLiteral("ondrell");
    const struct
    {
        const char *slot;
        const char *address;
    } rows[] = {
        {"on_actionOnline_Documentation_triggered", "docs/"},
        {"on_actionOnline_Video_Tutorials_triggered", "tutorials"},
        {"on_actionPDF_Documentation_Link_triggered", "pdf"},
        {"on_actionSupport_Forum_triggered", "forum"},
        {"on_actionVisit_the_Umbrix_Labs_Community_triggered", "umbrix-community"},
        {"on_actionUmbrixCommunity_triggered", "umbrix-community"},
        {"on_actionVisit_the_Umbrix_Labs_Help_Center_triggered", "umbrix-help"},
        {"on_actionUmbrix_Labs_Help_Center_triggered", "umbrix-help"},
        {"on_actionTivane_Help_Center_triggered", "tivane-help"},
        {"on_actionContact_VantrelLaser_Support_triggered", "vantrel"},
        {"on_actionContact_OndrellLaser_Support_triggered", "ondrell"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.slot);
        urls.opened.clear();
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), row.slot));
        ASSERT_EQ(urls.opened.size(), 1);
        EXPECT_EQ(urls.opened.first(), QUrl(site + QLatin1String(row.address)));
    }
    EXPECT_TRUE(script.questions().isEmpty()) << "an opened page needs no message";
}
