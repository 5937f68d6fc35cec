#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;
class QWidget;

namespace vidmill {

// The program's icon in the notification area. It is shown only while the main window
// is hidden there; its mouse actions reach the owner as the 0x07B9 notification.
class CTrayIcon : public QObject {
    Q_OBJECT
public:
    // Longest tooltip the notification area shows.
    static constexpr int kMaxTip = 127;

    explicit CTrayIcon(QObject* parent = nullptr);
    ~CTrayIcon() override;

    void SetOwner(QWidget* owner) { owner_ = owner; }
    void SetIcon(const QIcon& icon);
    bool HasIcon() const { return !icon_.isNull(); }
    // Keeps the whole text; the icon shows at most its first 127 characters, and no
    // tooltip at all for an empty text.
    void SetTooltip(const QString& text);
    const QString& Tooltip() const { return fullTip_; }
    QString ShownTooltip() const;
    bool HasTip() const { return !fullTip_.isEmpty(); }

    // Hides the owner and shows the icon; the presence flag follows the result.
    void HideToTray();
    void Remove();
    bool IsPresent() const { return present_; }

    // True when the desktop has a notification area to show the icon in.
    static bool Available();

private:
    void PostCallback(int mouseMessage);

    QWidget* owner_ = nullptr;
    QSystemTrayIcon* systemIcon_ = nullptr;
    QIcon icon_;
    QString fullTip_;
    bool present_ = false;
};

}  // namespace vidmill
