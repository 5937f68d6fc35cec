/*
 * Wraps Qt's tray icon and turns its signals into messages for the owner. Clicks and balloon
 * clicks go through PostCallback, which queues a FrameMessage, so the owner handles them later
 * from its event loop and not inside the signal. HideToTray and Remove switch the icon on and off,
 * and present_ follows what Qt reports.
 */
#include "CTrayIcon.h"

#include "frame/FrameEvents.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QWidget>

namespace vidmill {

CTrayIcon::CTrayIcon(QObject* parent) : QObject(parent), systemIcon_(new QSystemTrayIcon(this)) {
    connect(systemIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
        case QSystemTrayIcon::DoubleClick:
            PostCallback(msg::kLeftButtonUp);
            break;
        case QSystemTrayIcon::Context:
            PostCallback(msg::kRightButtonUp);
            break;
        default:
            break;
        }
    });
    connect(systemIcon_, &QSystemTrayIcon::messageClicked, this, [this] { PostCallback(msg::kBalloonClick); });
}

CTrayIcon::~CTrayIcon() { Remove(); }

bool CTrayIcon::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void CTrayIcon::PostCallback(int mouseMessage) {
    if (owner_ != nullptr) {
        // The event queue takes ownership of the message. Without an owner the click is dropped.
        QCoreApplication::postEvent(owner_, new FrameMessage(msg::kTrayCallback, 0, mouseMessage));
    }
}

void CTrayIcon::SetIcon(const QIcon& icon) {
    icon_ = icon;
    systemIcon_->setIcon(icon);
}

QString CTrayIcon::ShownTooltip() const { return fullTip_.left(kMaxTip); }

void CTrayIcon::SetTooltip(const QString& text) {
    // The full text is kept; only the shown copy is cut to kMaxTip characters.
    fullTip_ = text;
    systemIcon_->setToolTip(ShownTooltip());
}

void CTrayIcon::HideToTray() {
    if (owner_ != nullptr) {
        owner_->hide();
    }
    systemIcon_->show();
    present_ = systemIcon_->isVisible();
}

void CTrayIcon::Remove() {
    systemIcon_->hide();
    present_ = systemIcon_->isVisible();
}

}  // namespace vidmill
