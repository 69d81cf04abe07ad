/*
 * Builds and runs one notice window. The constructor lays out icon, texts and close button, and
 * showing the window starts a single-shot timer that the pointer stops on entering and restarts on
 * leaving. Timer, button and left click all end in close(), which also deletes the object because
 * of WA_DeleteOnClose. A popup must therefore be created with new, and whoever keeps a pointer to
 * it must expect it to go by itself.
 */
#include "libs/NoxtelPopup.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 320;
constexpr int kContentMaxHeight = 140;
constexpr int kIconSize = 32;

// Case and surrounding spaces do not matter: " Warn " gives the warning icon. An empty or unknown
// type falls back to the information icon.
QStyle::StandardPixmap IconForType(const QString& type)
{
    const QString kind = type.trimmed().toLower();
    if (kind == "error")
        return QStyle::SP_MessageBoxCritical;
    if (kind == "warning" || kind == "warn")
        return QStyle::SP_MessageBoxWarning;
    return QStyle::SP_MessageBoxInformation;
}

// Server texts are shown as they are, never read as markup.
QLabel* PlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

NoxtelPopup::NoxtelPopup(const QString& title, const QString& content, std::string url, const QString& type)
    : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_url(std::move(url))
{
    setObjectName("noticePopup");
    setAttribute(Qt::WA_DeleteOnClose);
    // Together with WindowDoesNotAcceptFocus this leaves the keyboard with the window the user is
    // typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A notice left on screen must not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setFixedWidth(kWidth);
    if (!m_url.empty())
        setCursor(Qt::PointingHandCursor);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(IconForType(type)).pixmap(kIconSize, kIconSize));
    icon->setAlignment(Qt::AlignTop);

    QLabel* titleLabel = PlainLabel(title, this);
    titleLabel->setObjectName("noticeTitle");
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);

    QLabel* contentLabel = PlainLabel(content, this);
    contentLabel->setObjectName("noticeContent");
    // Longer content is cut off at this height; there is no scrolling.
    contentLabel->setMaximumHeight(kContentMaxHeight);

    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName("noticeClose");
    closeButton->setText(QString::fromUtf8("×"));
    closeButton->setAutoRaise(true);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);

    auto* texts = new QVBoxLayout;
    texts->addWidget(titleLabel);
    texts->addWidget(contentLabel, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    layout->addWidget(closeButton, 0, Qt::AlignTop);

    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kShownMilliseconds);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::close);
}

void NoxtelPopup::FitHeight()
{
    QLayout* texts = layout();
    // Word-wrapped labels make the needed height depend on the width, so the layout is asked for
    // the height at the fixed width, not for its general size hint.
    resize(width(), texts->hasHeightForWidth() ? texts->totalHeightForWidth(width()) : texts->totalSizeHint().height());
}

void NoxtelPopup::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // When the popup appears under the pointer, the countdown waits for leaveEvent.
    if (!underMouse())
        m_hideTimer.start();
}

void NoxtelPopup::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the popup before the release does not count as a click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    if (!m_url.empty())
        emit OpenRequested(m_url);
    close();
}

void NoxtelPopup::enterEvent(QEnterEvent* event)
{
    m_hideTimer.stop();
    QFrame::enterEvent(event);
}

void NoxtelPopup::leaveEvent(QEvent* event)
{
    // Starts the full ten seconds again, not what was left of them.
    m_hideTimer.start();
    QFrame::leaveEvent(event);
}
