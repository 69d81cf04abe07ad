/*
 * Builds a small modal box in its constructor, with the window icon, two lines of text and a
 * button whose click ends the exec() in CVelmoApp::OnAppAbout.
 */
#include "app/AboutDialog.h"

#include "app/VelmoApp.h"
#include "libs/UserMessage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("aboutDialog");
    setWindowTitle(QString::fromUtf8("关于"));

    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    // Both arguments go in with one arg() call, so a "%2" inside the title would stay as text.
    auto* product = new QLabel(
        QString::fromUtf8("%1 客户端，%2 版").arg(UserMessage::Title(), CVelmoApp::VersionText()), this);
    auto* owner = new QLabel(QString::fromUtf8("版权所有 (C) 2026 Velmo"), this);
    auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Created without a parent; addLayout() hands it over to the dialog.
    auto* texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(owner);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    top->addWidget(ok, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // Keeps the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
