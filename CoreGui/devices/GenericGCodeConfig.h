#pragma once

#include "GCodeBlocks.h"
#include "GCodeValue.h"

#include <QMap>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

class DeviceProfile;
class Protocol;
class QFrame;
class QSpacerItem;
class QLabel;
class Ui_GenericGCodeConfig;
struct GCodeBlock;

// A command block's editor: empty while the block uses its default, which it shows as the
// placeholder. Focus puts a copy of the default in to edit; an unchanged copy goes again on leaving.
class BlockEdit : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// The options page of a generic G-code device: flavour, dwell units, comment characters, switches
// and one editor per command block. Nothing reaches the profile before store().
class GenericGCodeConfig : public QWidget
{
    Q_OBJECT

public:
    explicit GenericGCodeConfig(QWidget *parent = nullptr);
    ~GenericGCodeConfig() override;

    void load();
    void store();

    void rebuildBlocks();
    void clearBlocks();
    void addBlockEditor(const QString &name, const GCodeBlock &block, const QString &title, const QString &description);
    void checkBlock(BlockEdit *editor);

    DeviceProfile *device = nullptr;             // not owned
    Protocol *protocol = nullptr;                // not owned
    Ui_GenericGCodeConfig *ui = nullptr;
    QMap<QString, BlockEdit *> editors;
    QMap<BlockEdit *, QString> editorNames;
    QMap<QString, QLabel *> exampleLabels;
    QMap<QString, QLabel *> errorLabels;
    QList<QWidget *> titleLabels;
    QList<QFrame *> separators;
    GCodeBlocks checker;
    BlockEdit *pendingEditor = nullptr;
    int flavor = 0;
    QVariantMap customBlocks;
    GCodeValues sampleValues;
    QTimer checkTimer;

public slots:
    void onGenericCheckTimer();
    void onGenericBlockChanged();
    void on_cmbFlavor_currentIndexChanged(int index);
    void on_txtCommentChars_textEdited(const QString &arg1);
    void on_cbSuppressComments_clicked();

private:
    void fitHeight(BlockEdit *editor);
    void makeSampleValues();
    QSpacerItem *closingSpacer = nullptr; // owned by the layout
};
