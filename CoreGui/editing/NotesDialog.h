#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class NotesDialog;
}

// Shows and edits the open project's notes and whether they show when the project opens.
class NotesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NotesDialog(QWidget *parent = nullptr);
    ~NotesDialog() override;

public slots:
    void on_buttonBox_accepted();

private:
    std::unique_ptr<Ui::NotesDialog> ui;
};
