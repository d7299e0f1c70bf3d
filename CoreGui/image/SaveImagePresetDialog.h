#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Names an image preset and picks which of its ten fields it holds. Refuses an empty name, no
// fields and a built-in preset's name; warns before a user preset is overwritten.
class SaveImagePresetDialog : public QDialog
{
    Q_OBJECT
public:
    // The value names are the preset file's keys.
    // A fixed type: a list may carry values outside the ten, which setup ignores.
    enum ImagePresetField : int {
        ImgMode = 0,
        Negative = 1,
        HalftoneCells = 2,
        HalftoneAngle = 3,
        ImgInterval = 4,
        Contrast = 5,
        EnhanceRadius = 6,
        Brightness = 7,
        EnhanceAmount = 8,
        Gamma = 9,
    };
    Q_ENUM(ImagePresetField)

    explicit SaveImagePresetDialog(QWidget *parent = nullptr);
    ~SaveImagePresetDialog() override;

    // Fills the dialog before it runs; fields it does not know are ignored.
    void setup(const QString &name, const QList<ImagePresetField> &fields,
               const QStringList &builtInNames, const QStringList &userNames);
    void reset();
    QList<ImagePresetField> allFields() const;

    // The results, filled when the dialog is accepted.
    QString presetName;
    QList<ImagePresetField> selectedFields;

private slots:
    void on_txtName_textChanged(const QString &text);
    void on_pbAll_clicked();
    void on_pbNone_clicked();
    void on_pbInvert_clicked();
    void on_SaveImagePresetDialog_accepted();

private:
    // Connected to every box by hand: no child carries its name.
    void on_checkbox_toggled(bool checked);
    void validate();
    void setAllChecked(bool checked);

    struct Ui;
    Ui *ui = nullptr;
    QMap<ImagePresetField, QCheckBox *> checks;
    bool suppressValidation = false;
    QStringList builtInPresetNames;
    QStringList userPresetNames;
};
