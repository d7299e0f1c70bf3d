#pragma once

#include "BarCodeSettings.h"
#include "BarCodeSymbology.h"

#include <QByteArray>
#include <QDialog>
#include <QMap>

#include <initializer_list>
#include <memory>

class BarCodeShape;
class Prefs;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace Ui {
class BarCodeWidget;
}

// The bar code properties dialog. It edits its shape live, so the canvas shows each change at
// once, and puts the shape back as it was opened when it closes: the caller applies the
// dialog's values through the undo manager.
class BarCodeWidget : public QDialog
{
    Q_OBJECT

public:
    // An accepted bar code's settings become the preferences' last ones; null keeps none.
    explicit BarCodeWidget(Prefs *prefs, QWidget *parent = nullptr);
    ~BarCodeWidget() override;

    void loadFromShape(BarCodeShape *shape);
    BarCodeShape *shape() const { return m_shape; }
    // Any value differs from the one the dialog was opened with.
    bool isChanged() const;

    QByteArray content() const { return m_current.content; }
    int contentMode() const { return m_current.contentMode; }
    int variableOffset() const { return m_current.variableOffset; }
    BarCodeSettings settings() const { return m_current.settings; }
    // Gives a shape the values as edited.
    void writeCurrentValues(BarCodeShape *shape) const { writeValues(shape, m_current); }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_teContent_textChanged();
    void on_teLine_textChanged(const QString &arg1);
    void on_sbVariableOffset_valueChanged(int arg1);
    void on_leSSID_editingFinished();
    void on_lePassword_editingFinished();
    void on_cbHidden_stateChanged(int arg1);
    void on_cbAuthType_currentIndexChanged(int index);
    void on_twTabs_tabBarClicked(int index);
    void on_leFirstName_editingFinished();
    void on_leLastName_editingFinished();
    void on_leAddress_editingFinished();
    void on_lePhone_editingFinished();
    void on_leEmail_editingFinished();
    void on_leNote_editingFinished();
    void on_leURL_editingFinished();
    void on_cmbBarcodeType_currentIndexChanged(int index);
    void on_cbShowText_toggled(bool checked);
    void on_cbEvalType_currentIndexChanged(int index);
    void on_cbProcessControlChars_toggled(bool checked);
    void opt1_checked(bool checked);
    void opt2_checked(bool checked);
    void opt3_checked(bool checked);
    void opt1_slide(int value);
    void opt2_slide(int value);
    void opt3_slide(int value);

private:
    struct Values
    {
        QByteArray content;
        int contentMode = 0;
        int variableOffset = 0;
        BarCodeSettings settings;
    };

    // Sets the mute flag for its lifetime and puts back what it was.
    class Mute
    {
    public:
        explicit Mute(bool *flag) : m_flag(flag), m_was(*flag) { *flag = true; }
        ~Mute() { *m_flag = m_was; }

    private:
        bool *m_flag;
        bool m_was;
    };

    void fillSymbologies();
    void symbologyChanged();
    void rebuildOptionControls();
    void setContentFrom(const QString &text, QWidget *source);
    int updateRemaining(const QString &text);
    void contactContent();
    void wifiContent();
    bool readWifiFields();
    bool readContactFields();
    bool live() const { return !m_mute && !m_closed && m_shape; }
    // Whether the signal's sender was edited by the user since the last time; clears it.
    bool takeEdited(std::initializer_list<QLineEdit *> edits, QObject *from);
    void applySettings();
    void refreshDisplay();
    void setContent(const QByteArray &content);
    int &option(int n);
    void optionChecked(int n, bool checked);
    void optionSlid(int n, int value);
    QString optionText(int n, int value) const;
    static void writeValues(BarCodeShape *shape, const Values &values);

    std::unique_ptr<Ui::BarCodeWidget> ui;
    Prefs *m_prefs = nullptr;
    QMap<int, BarCodeSymbology> m_table;
    BarCodeSymbology m_symbology;
    Values m_opening;
    Values m_current;
    QHBoxLayout *m_optionLayouts[3] = {};
    QLabel *m_valueLabels[3] = {};
    BarCodeShape *m_shape = nullptr;
    bool m_mute = false;
    bool m_closed = false;
};

// A content for display: characters that do not print as "\x" and their hexadecimal code, in
// red, and angle brackets escaped.
QString barCodeEvaluatedText(const QString &text);
// The first maxBytes bytes of UTF-8 text, without a character cut in two.
QByteArray cutUtf8(const QByteArray &bytes, int maxBytes);
