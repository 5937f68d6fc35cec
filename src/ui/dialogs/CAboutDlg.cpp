/*
 * Lays out the about box and delays its end until a fade has run. Both done and closeEvent lead to
 * StartFade, which starts a timer; each tick of FadeStep lowers the window's opacity, and the last
 * one calls done again, which then passes through to QDialog. The members closing_ and opacity_
 * together tell done whether it is being asked to close or is finishing the fade.
 */
#include "CAboutDlg.h"

#include "app/ProgramFolder.h"
#include "app/Settings.h"
#include "controls/CHyperLink.h"
#include "controls/DialogUnits.h"
#include "controls/LangText.h"
#include "pictures/Pictures.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vidmill {

namespace {

constexpr QSize kPictureSize(93, 223);
constexpr int kIconSize = 48;

QLabel* AddLabel(QVBoxLayout* layout, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    return label;
}

}  // namespace

CAboutDlg::CAboutDlg(const LangMgr& languages, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(LangText(languages, "about_dlgtitle"));
    // At 20 ms a step and 10 percent a step, the fade takes ten ticks, about 200 ms.
    fade_.setInterval(kFadeStepMs);
    connect(&fade_, &QTimer::timeout, this, &CAboutDlg::FadeStep);

    auto* picture = new QLabel(this);
    picture->setPixmap(RenderSvg(QString::fromStdString(DataFolder()) + QStringLiteral("icons/about.svg"), kPictureSize));
    picture->setFixedSize(kPictureSize);

    auto* icon = new QLabel(this);
    // Without a window icon of its own or an inherited one, the dialog shows the program icon.
    icon->setPixmap(windowIcon().isNull() ? ProgramIcon().pixmap(kIconSize) : windowIcon().pixmap(kIconSize));
    icon->setFixedSize(kIconSize, kIconSize);
    auto* name = new QLabel(LangText(languages, "product_name"), this);
    name->setObjectName(QStringLiteral("1229"));
    QFont large = name->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    name->setFont(large);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(icon);
    heading->addWidget(name, 1);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(18, 16, 18, 12);
    texts->setSpacing(6);
    texts->addLayout(heading);
    texts->addSpacing(6);
    AddLabel(texts, QStringLiteral("%1 %2").arg(LangText(languages, "version"), QLatin1String(kProgramVersion)), this)
        ->setObjectName(QStringLiteral("1225"));
    AddLabel(texts, LangText(languages, "about_copyriht"), this)->setObjectName(QStringLiteral("1228"));
    AddLabel(texts, LangText(languages, "about_right"), this)->setObjectName(QStringLiteral("1226"));
    auto* link = new CHyperLink(this);
    link->setObjectName(QStringLiteral("1223"));
    // The layout places and sizes the link, so it must not fit itself.
    link->SetAutoSize(false);
    link->SetText(LangText(languages, "web_url"));
    // The language text serves both as the visible label and as the address to open.
    link->SetTarget(link->Text());
    texts->addWidget(link, 0, Qt::AlignLeft);
    texts->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(LangText(languages, "idok"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    texts->addWidget(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    const QSize initial = DialogUnits(254, 129);
    // 254 by 129 dialog units come to 381 by 210 pixels. The width grows beyond 381 if the
    // translated texts need it, while the height is the picture's 223 so that the picture fills
    // the side.
    setFixedSize(std::max(initial.width(), sizeHint().width()), kPictureSize.height());
}

void CAboutDlg::done(int result) {
    // The end comes from the fade; close requests while fading are ignored.
    if (closing_ && opacity_ <= 0) {
        QDialog::done(result);
        return;
    }
    StartFade();
}

void CAboutDlg::closeEvent(QCloseEvent* event) {
    // Accepting the event would hide the window at once, before any fade could be seen.
    event->ignore();
    StartFade();
}

void CAboutDlg::StartFade() {
    // A second request must not set the opacity back to 100 and start the fade over.
    if (closing_) {
        return;
    }
    closing_ = true;
    opacity_ = 100;
    fade_.start();
}

void CAboutDlg::FadeStep() {
    opacity_ -= kFadeStepPercent;
    // The clamp matters for a step that does not divide 100, where the last subtraction would go
    // below zero.
    setWindowOpacity(std::max(0, opacity_) / 100.0);
    if (opacity_ <= 0) {
        fade_.stop();
        // The timer is stopped first so that no further tick can end the dialog twice. The result
        // is Accepted however the dialog was closed.
        done(QDialog::Accepted);
    }
}

}  // namespace vidmill
