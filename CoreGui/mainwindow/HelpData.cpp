/*
 * Shows a pasted support-data text as a tree and hands its contents on, either as clipboard text
 * or as a preferences folder for a second instance. Loading builds the tree's model from the text
 * field, while export and launch decode the field afresh through decodedDocument, so they follow
 * the field even when the tree still shows an earlier load. The dialog owns the model and the view
 * only points at it, so the view has to be switched before a model is destroyed.
 */
#include "HelpData.h"

#include "MessageBoxes.h"
#include "Profiles.h"
#include "QJsonModel.h"
#include "SupportData.h"
#include "Version.h"
#include "ui_HelpData.h"

#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QShortcut>
#include <QTemporaryDir>

HelpData::HelpData(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::HelpData>()), m_firstShow(true)
{
    ui->setupUi(this);
    auto *copy = new QShortcut(QKeySequence(QStringLiteral("Ctrl+C")), this);
    connect(copy, &QShortcut::activated, this, &HelpData::onCopy);
}

HelpData::~HelpData()
{
    // The view lets go of the model before the model goes.
    ui->treeView->setModel(nullptr);
}

void HelpData::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A later showing keeps the text and tree that are already there.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    ApplyFromClipboard();
}

void HelpData::ApplyFromClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    ui->textInput->setPlainText(text.trimmed());
    // The click runs on_pbLoad_clicked, which setupUi connected by its name. An empty clipboard
    // has returned above, so it does not wipe the field.
    ui->pbLoad->click();
}

QJsonDocument HelpData::decodedDocument() const
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(DecodeSupportData(ui->textInput->toPlainText()), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << error.errorString();
        return QJsonDocument();
    }
    return doc;
}

void HelpData::on_pbLoad_clicked()
{
    std::unique_ptr<QJsonModel> model = LoadSupportDataModel(ui->textInput->toPlainText());
    // The view moves to the new model first; the assignment below then destroys the old one, which
    // the view no longer refers to.
    ui->treeView->setModel(model.get());
    m_model = std::move(model);
    if (ui->treeView->columnWidth(0) < 200)
        ui->treeView->setColumnWidth(0, 200);
}

void HelpData::on_pbExportJson_clicked()
{
    const QJsonDocument doc = decodedDocument();
    // A text that does not parse empties the clipboard instead of leaving older content that could
    // pass for the export.
    QGuiApplication::clipboard()->setText(doc.isNull() ? QString() : QString::fromUtf8(doc.toJson(QJsonDocument::Indented)));
}

void HelpData::onCopy()
{
    // A view without a selection model counts as having nothing selected.
    const QModelIndexList cells = ui->treeView->selectionModel() ? ui->treeView->selectionModel()->selectedIndexes()
                                                                 : QModelIndexList();
    if (cells.size() != 2)
        return;
    // The selection may list the cells in either order, so the column decides: cells "version" and
    // "7" of one row are copied as "version: 7". Two cells of different rows or parents are not a
    // pair and copy nothing.
    const QModelIndex key = cells.at(0).column() == 0 ? cells.at(0) : cells.at(1);
    const QModelIndex value = key == cells.at(0) ? cells.at(1) : cells.at(0);
    if (key.row() != value.row() || key.parent() != value.parent())
        return;
    const QString text = key.data().toString() + QStringLiteral(": ") + value.data().toString();
    QGuiApplication::clipboard()->setText(text);
    qDebug().noquote() << text;
}

void HelpData::on_treeView_doubleClicked(const QModelIndex &index)
{
    const QString text = index.data().toString();
    QGuiApplication::clipboard()->setText(text);
    qDebug().noquote() << text;
}

void HelpData::on_pbLaunchWithPrefs_clicked()
{
    const QJsonObject report = decodedDocument().object();
    if (report.contains(QLatin1String("build"))) {
        const QString version = report.value(QLatin1String("build")).toObject().value(QLatin1String("version")).toString();
        // The warning only informs; the launch goes on after it.
        if (version != QLatin1String(AppVersion))
            ShowWarningMessage(tr("Support Data Instance"),
                               tr("Support data is from v%1 which does not match the version of this install.\n"
                                  "This may not work as intended!")
                                   .arg(version),
                               false, true, this);
    }
    if (!report.contains(QLatin1String("prefs")))
        return;
    const QJsonDocument prefs(report.value(QLatin1String("prefs")).toObject());
    // A folder of its own per launch, left behind: the instance started from it reads and
    // writes it after the dialog is gone, and an earlier instance may still be running on its own.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zentrel-support-XXXXXX"));
    dir.setAutoRemove(false);
    if (!dir.isValid() || !QFileInfo(dir.path()).isDir())
        return;
    const QString folder = dir.path();
    qDebug().noquote() << folder;
    QFile file(folder + QStringLiteral("/prefs.ini"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray bytes = prefs.toJson(QJsonDocument::Indented);
    // A short write or failed flush stops here, so no instance starts on half a preferences file.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return;
    file.close();
    LaunchInstance(folder, false, QString());
}

