#include "Startup.h"

#include "BarCodeShape.h"
#include "BarCodeSvgReader.h"
#include "AppFolders.h"
#include "AutoLaunchSetting.h"
#include "ConnectionKinds.h"
#include "CrashLog.h"
#include "CutPlanQuestions_Dialogs.h"
#include "DebugLog.h"
#include "DspDescriptors.h"
#include "FontRegistry.h"
#include "FileAssociations.h"
#include "FileDialogs.h"
#include "HotKeyManager.h"
#include "GlobalTables.h"
#include "InstanceFlag.h"
#include "InstanceHandOff.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "NamedMutex.h"
#include "ProfileManager.h"
#include "Profiles.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ProgressReporter_Dialog.h"
#include "ProtocolPrompter_Dialogs.h"
#include "QZTFontComboBox.h"
#include "Resources.h"
#include "Prefs.h"
#include "ShxFontList.h"
#include "SingleInstance.h"
#include "SplashPicture.h"
#include "SupportData.h"
#include "SystemPower.h"
#include "TextShape.h"
#include "TextWeld.h"
#include "ThumbnailRenderer.h"
#include "Version.h"
#include "ZTApplication.h"

#include <QAction>
#include <QDebug>
#include <QElapsedTimer>
#include <QPixmap>
#include <QSplashScreen>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr qint64 SplashMinimumNs = 1250000000;

void logLine(const char *text)
{
    if (DebugLogging())
        qDebug() << text;
}

// The fonts texts are set in: the system's, then the SHX fonts of the preferences' folder.
// False when that folder is set but missing.
bool registerFonts(QString *shxFolder)
{
    FontRegistry &fonts = FontRegistry::instance();
    fonts.fillSystemFonts(QFontDatabase::Any, &QZTFontComboBox::isHiddenFont);
    *shxFolder = GlobalPrefs ? GlobalPrefs->shxPath : QString();
    const bool found = fonts.reloadShxFonts(*shxFolder, ShxFontList::instance(), &QZTFontComboBox::isHiddenFont);
    fonts.sort();
    return found;
}

// The picture saved with a project, drawn as job previews are.
QImage renderThumbnailImage(const QVector<Shape *> &shapes, int width, int height)
{
    ThumbnailRenderer renderer;
    renderer.setSize(width, height);
    renderer.setShapes(shapes);
    renderer.render(true, true);
    return renderer.image();
}

} // namespace

int RunZentrel(int argc, char **argv, const StartupShownHook &whenShown)
{
    InstallLogMessageHandler();

    bool forceNew = false;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "-d") == 0)
            SetDebugLogging(true);
        else if (std::strcmp(argv[k], "--forcenew") == 0)
            forceNew = true;
    }

    QCoreApplication::setApplicationName(QStringLiteral("Zentrel"));
    auto app = std::make_unique<ZTApplication>(argc, argv);
    ProgramDisplayName = QLatin1String(ProductName) + QLatin1Char(' ') + QLatin1String(AppVersion) + BuildSuffix();
    QGuiApplication::setApplicationDisplayName(ProgramDisplayName);
    RegisterResources();
    PrepareCrashLog();
    SetFileDialogSettingsSource([] {
        FileDialogSettings settings;
        if (GlobalPrefs) {
            settings.havePrefs = true;
            settings.useExternalFileDialog = GlobalPrefs->useExternalFileDialog;
            settings.bypassSystemDialogs = GlobalPrefs->bypassSystemDialogs;
        }
        return settings;
    });

    if (!forceNew)
        SetFirstInstance(!RunningInstanceExists());
    // With the auto-launch setting off, a file given to a second start opens in a copy of its own.
    if (!forceNew && AutoLaunchSetting::isOn(CachedPrefsDir())) {
        QString why;
        HandOffOptions handOffOptions;
        handOffOptions.prefsDir = CachedPrefsDir();
        const HandOff handOff = HandOffToRunningInstance(argc, argv, handOffOptions, &why);
        if (!why.isEmpty())
            std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
        if (handOff == HandOff::HandedOver) {
            logLine("2nd instance detected");
            return 0;
        }
        if (handOff == HandOff::Failed) {
            // A start from a file manager has no terminal: the reason is shown where a screen is.
            const QString platform = QGuiApplication::platformName();
            if (!why.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
                const QString prefix = QStringLiteral("Zentrel: ");
                QString reason = why.startsWith(prefix) ? why.mid(prefix.size()) : why;
                reason[0] = reason.at(0).toUpper();
                ShowWarningMessage(ProgramDisplayName, reason);
            }
            return 1;
        }
    }
    logLine("No 2nd instance detected");
    NamedMutex mutex{QLatin1String(SingleInstanceMutexName)};
    if (mutex.create())
        logLine("Mutex created");
    else if (DebugLogging())
        qDebug() << "Mutex not created:" << mutex.path();

    LinkTimerFunctions();
    logLine("Timer functions linked");

    const QImage picture = BuildSplashPicture(InstallationVendorWord());
    logLine("Splash created");
    logLine("Splash shown");
    QCoreApplication::processEvents();
    logLine("Events processed");

    RegisterFileAssociations();
    logLine("File associations set");

    bool endAfterStartup = false;
    if (CurrentProfile(CurrentProfileKey, CurrentProfileName, CurrentProfileIcon, CurrentProfileIsDefault)) {
        QVariantMap list;
        QString error;
        if (!ReadProfiles(list, error)) {
            if (DebugLogging())
                qDebug() << "Profile load error:" << error;
        } else if (CurrentProfileIsDefault && list.value(ProfileShowAtStartKey).toBool()) {
            endAfterStartup = RunProfileManager(true);
        }
    }

    auto splash = std::make_unique<QSplashScreen>(QPixmap::fromImage(picture));
    QElapsedTimer clock;
    if (!endAfterStartup) {
        clock.start();
        splash->show();
    }

    // Device types and connection kinds must be known before the main window selects a device.
    // The DSP registrations sit in a library of their own; asking for their count links them in.
    if (DebugLogging())
        qDebug() << "DSP device types:" << dspDeviceTypeCount();
    registerConnectionKinds();
    TextShape::setWeldFunction(&WeldTextOutline);
    // Bar codes are drawn by the model, which has no context: the published preferences.
    BarCodeShape::setSvgReader([](const QByteArray &svg) { return readBarCodeSvg(svg, GlobalPrefs); });
    ProjectDocument::setThumbnailFunction(&renderThumbnailImage);
    // Its sound object must go before the application object does.
    auto prompter = std::make_unique<ProtocolPrompter_Dialogs>();
    ProtocolPrompter::Install(prompter.get());
    ProgressReporter::setFactory(&ProgressReporter_Dialog::make);
    auto planQuestions = std::make_unique<CutPlanQuestions_Dialogs>();
    CutPlanQuestions::Install(planQuestions.get());

    auto window = std::make_unique<MainWindow>();
    logLine("Main window created");
    HotKeyManager::instance().init(window.get(), CachedPrefsDir() + QStringLiteral("/hotkeys.json"));
    QString shxFolder;
    const bool shxFolderFound = registerFonts(&shxFolder);

    if (!endAfterStartup) {
        // A plain sleep: a slow construction shortens the wait, a fast one is padded.
        while (clock.nsecsElapsed() < SplashMinimumNs)
            QThread::msleep(100);
        if (GlobalPrefs)
            SupportDataText = CollectSupportData(QLatin1String(AppVersion), *GlobalPrefs);
        RefreshCrashHistory();
        window->show();
        logLine("Main window shown");
        if (whenShown) {
            MainWindow *shown = window.get();
            QTimer::singleShot(0, shown, [shown, whenShown] { whenShown(*shown); });
        }
        const QString crashed = TakeEarlierCrashMessage();
        if (!crashed.isEmpty())
            ShowCrashMessage(QStringLiteral("Zentrel Stack Trace"), crashed);
        if (!shxFolderFound)
            ShowWarningMessage(FontRegistry::shxFolderMessageTitle(),
                               FontRegistry::shxFolderMessage(shxFolder));
    }
    splash->close();
    logLine("splash shown");

    const int result = endAfterStartup ? 0 : app->exec();

    CurrentMainWindow = nullptr;
    mutex.close();
    UnlinkTimerFunctions();
    // The table points at the window's actions.
    HotKeyManager::instance().clear();
    window.reset();
    prompter.reset();
    planQuestions.reset();
    // Its dialogs need the application object that goes next.
    ProgressReporter::setFactory(nullptr);
    splash.reset();
    app.reset();
    return result;
}
