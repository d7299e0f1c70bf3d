#pragma once

#include "CutLibraryMerger.h"

#include <QDialog>

#include <memory>

namespace Ui { class CutLibraryMergeWidget; }

// The merge dialog: the would-be merged library as a coloured list, recomputed when the rule
// for entries of the same path changes; Save writes it to a file the user picks.
class CutLibraryMergeWidget : public QDialog
{
    Q_OBJECT
public:
    explicit CutLibraryMergeWidget(QWidget *parent);
    ~CutLibraryMergeWidget() override;

    CutLibraryMerger merger;
    int mode = 0;
    // The loaded library's file while open; the merged file after a successful Save, else empty.
    QString targetPath;

public slots:
    void DoMerge();
    void on_rbKeepNew_clicked();
    void on_rbRenameNew_clicked();
    void on_rbKeepOriginal_clicked();
    void on_rbRenameOriginal_clicked();
    void on_buttonBox_accepted();

private:
    void modeClicked();

    std::unique_ptr<Ui::CutLibraryMergeWidget> ui;
};
