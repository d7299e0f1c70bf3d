#pragma once

#include <QDialog>

#include <memory>

class Protocol;
namespace Ui { class TivaneDeviceInfo; }

// What a Tivane machine reports about itself: its name and versions and the temperatures of
// its cooling, read when the dialog opens and again on Refresh.
class TivaneDeviceInfo : public QDialog
{
    Q_OBJECT

public:
    explicit TivaneDeviceInfo(QWidget *parent = nullptr);
    ~TivaneDeviceInfo() override;

    // The protocol when its machine reports device information; null for any other or none.
    static Protocol *tivaneOf(Protocol *protocol);
    // Not owned; it must outlive the dialog's run.
    void setProtocol(Protocol *protocol) { m_protocol = protocol; }

    // Asks the machine again and shows what the protocol holds afterwards.
    void refresh();

private slots:
    void first_shown();
    void on_pbRefresh_clicked();

private:
    std::unique_ptr<Ui::TivaneDeviceInfo> ui;
    Protocol *m_protocol = nullptr;
};
