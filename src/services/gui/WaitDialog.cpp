/*
 * Keeps one wait dialog and a count of the shows that still need it. The free functions post their
 * changes to the user-interface thread through OnUiThread, so the count needs no lock and calls
 * from one thread take effect in order. Showing and hiding the dialog starts and stops its
 * animation.
 */
#include "services/gui/WaitDialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QPointer<CWaitDialog> s_instance;
// Shows not yet ended; touched on the user-interface thread only.
int s_shows = 0;

// The dialog is the application's; every change happens on the user-interface thread.
template <typename Change>
void OnUiThread(Change change)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [change] {
            // Tested when the change runs, since the dialog may go after it was posted. Without a
            // dialog the change is dropped and the count stays as it is.
            if (s_instance)
                change(s_instance.data());
        }, Qt::QueuedConnection);
}

} // namespace

CWaitDialog::CWaitDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_animation(new QLabel(this)),
      m_progress(new QLabel(this)), m_movie(new QMovie(QStringLiteral(":/velmo/wait.gif"), QByteArray(), this))
{
    setObjectName("waitDialog");
    setWindowModality(Qt::ApplicationModal);
    m_animation->setObjectName("waitAnimation");
    m_animation->setAlignment(Qt::AlignCenter);
    m_animation->setMovie(m_movie);
    m_progress->setObjectName("waitProgress");
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_animation);
    layout->addWidget(m_progress);
    setFixedSize(250, 180);
    s_instance = this;
    s_shows = 0;
}

void CWaitDialog::SetProgressText(const QString& text)
{
    m_progress->setText(text);
    m_progress->setVisible(!text.isEmpty());
}

void CWaitDialog::showEvent(QShowEvent* event)
{
    // On a 1920 by 1080 screen at the origin the centre is (959, 539) and that of the 250 by 180
    // box (124, 89), which puts its corner at (835, 450).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_movie->start();
    QDialog::showEvent(event);
}

void CWaitDialog::hideEvent(QHideEvent* event)
{
    m_movie->stop();
    SetProgressText(QString());
    QDialog::hideEvent(event);
}

void ShowWaitDialog()
{
    OnUiThread([](CWaitDialog* dialog) {
        // Counted even when the dialog is already visible, as each show needs its own close.
        ++s_shows;
        if (!dialog->isVisible())
            dialog->show();
    });
}

void CloseWaitDialog()
{
    OnUiThread([](CWaitDialog* dialog) {
        // After two shows the first close lowers the count to 1 and returns; the second reaches 0
        // and hides the dialog. A close without a show leaves the count at 0 and still rejects.
        if (s_shows > 0 && --s_shows > 0)
            return;
        dialog->reject();
    });
}

void SetWaitProgress(const QString& text)
{
    OnUiThread([text](CWaitDialog* dialog) {
        // Text for a hidden dialog is dropped, or the next show would start with an old line.
        if (dialog->isVisible())
            dialog->SetProgressText(text);
    });
}

CWaitDialog* WaitDialogInstance() { return s_instance; }
