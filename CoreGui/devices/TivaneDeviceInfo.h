#pragma once

#include <QDialog>

#include <memory>

class Protocol;
class Protocol_GRBL_Tivane;
namespace Ui { class TivaneDeviceInfo; }

// What a Tivane machine reports about itself: its name and versions and the temperatures of
// its cooling, read when the dialog opens and again on Refresh.
class TivaneDeviceInfo : public QDialog
{
    Q_OBJECT

public:
    explicit TivaneDeviceInfo(QWidget *parent = nullptr);
    ~TivaneDeviceInfo() override;

    // The Tivane machine behind a protocol; null for any other device or none.
    static Protocol_GRBL_Tivane *tivaneOf(Protocol *protocol);
    // Not owned; it must outlive the dialog's run.
    void setProtocol(Protocol_GRBL_Tivane *protocol) { m_protocol = protocol; }

    // Asks the machine again and shows what the protocol holds afterwards.
    void refresh();

private slots:
    void first_shown();
    void on_pbRefresh_clicked();

private:
    std::unique_ptr<Ui::TivaneDeviceInfo> ui;
    Protocol_GRBL_Tivane *m_protocol = nullptr;
};
