#pragma once

#include "MachineSetting.h"

#include <QDialog>
#include <QMap>
#include <QVariant>
#include <QVector>

#include <memory>

class Prefs;
class Protocol;
class QtBrowserItem;
class QtProperty;
class QtVariantEditorFactory;
class QtVariantPropertyManager;

namespace Ui {
class MachineSettings;
}

// The "Machine Settings" dialog: the parameters kept in the laser controller itself, as the
// protocol's settings table lays them out, read, edited and written back. It knows no setting
// of its own.
class MachineSettings : public QDialog
{
    Q_OBJECT

public:
    explicit MachineSettings(QWidget *parent = nullptr);
    ~MachineSettings() override;

    // Set before exec(); may be null. Not owned.
    void setProtocol(Protocol *p) { protocol = p; }
    // Where the window's place and size are kept between runs.
    void setPrefs(Prefs *p) { m_prefs = p; }

    // True until the user accepts the vendor settings warning. The window keeps one flag for the
    // whole run and hands it to each dialog it opens (it outlives them); without one, the dialog
    // keeps its own.
    void setVendorWarningPending(bool *pending) { m_vendorWarningPending = pending ? pending : &m_ownVendorWarning; }
    bool vendorWarningPending() const { return *m_vendorWarningPending; }

    const QMap<int, QVariant> &currentValues() const { return values; }
    const QMap<int, QVariant> &valuesInController() const { return controllerValues; }
    bool hasChanges() const;

public slots:
    void on_pbRead_clicked();
    void on_pbWrite_clicked();
    void on_pbCalibrate_clicked();
    void valueChanged(QtProperty *property, const QVariant &value);
    void expanded(QtBrowserItem *item);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool m_ownVendorWarning = true;
    bool *m_vendorWarningPending = &m_ownVendorWarning;

    void setFileButtonsEnabled(bool on);
    QVariant shownValue(const MachineSetting &row, const QVariant &value) const;

    std::unique_ptr<Ui::MachineSettings> ui;
    Protocol *protocol = nullptr;
    Prefs *m_prefs = nullptr;
    QVector<MachineSetting> settings;
    QMap<int, QVariant> values;
    QMap<int, QVariant> controllerValues;
    QMap<int, bool> changed;
    QMap<QtProperty *, int> propertyIds;
    QMap<int, QtProperty *> idProperties;
    QMap<int, int> settingIndex;
    bool firstShow = true;
    QtVariantPropertyManager *manager;
    QtVariantEditorFactory *factory;
};
