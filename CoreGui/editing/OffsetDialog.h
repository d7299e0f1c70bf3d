#pragma once

#include <QDialog>

#include <memory>

class OffsetBuilder;
class Prefs;
class Shape;

namespace Ui {
class OffsetDialog;
}

// Chooses the distance, direction, corner style and options of an offset of the selection and
// previews the result with shapes of its own in the document. It only remembers the choices:
// the window's close callback stores them (saveSettings) and then builds the real offset.
class OffsetDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OffsetDialog(Prefs *prefs, QWidget *parent = nullptr);
    ~OffsetDialog() override;

    // Takes the previews out of the document and writes the choices into the preferences.
    void saveSettings();

    // The preview shapes now in the document: the first result, then the inward one of "Both".
    Shape *firstPreview() const { return m_preview[0]; }
    Shape *secondPreview() const { return m_preview[1]; }
    // How many previews were computed, so that a skipped recompute can be told apart.
    int previewCount() const { return m_previewCount; }

public slots:
    void Preview();

private slots:
    void on_sbDistance_textChanged(const QString &text);
    void on_sbDistance_editingFinished();
    void on_rbOutward_clicked();
    void on_rbInward_clicked();
    void on_rbBoth_clicked();
    void on_rbRoundCorner_clicked();
    void on_rbSquareCorner_clicked();
    void on_rbMiteredCorner_clicked();
    void on_cbOuterOnly_clicked();

private:
    void removePreviews();
    void previewUnlessBusy();
    float distanceInMillimetres();

    std::unique_ptr<Ui::OffsetDialog> ui;
    std::unique_ptr<OffsetBuilder> m_builder;
    Prefs *m_prefs;
    Shape *m_preview[2] = {nullptr, nullptr};
    bool m_busy = false;
    bool m_sourcesTaken = false;
    float m_lastDistance = -1.0f;
    int m_previewCount = 0;
};
