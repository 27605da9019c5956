#pragma once
// frmAbout: banner, name, running version, copyright and the service's address.

#include "mainwindow/MainWindowPorts.h"

#include <QDialog>

class QLabel;

namespace lexora {

class AboutBox final : public QDialog {
public:
    AboutBox(const std::string& serviceUrl, WebAddressOpener& browser, QWidget* parent = nullptr);

    QLabel* VersionLabel() const { return version_; }
    QLabel* AddressLabel() const { return address_; }

private:
    QLabel* version_ = nullptr;
    QLabel* address_ = nullptr;
};

// The version line: "版本：" and the running version.
QString AboutVersionText();

}  // namespace lexora
