/*
 * Puts a found update before the user as read-only text with two buttons, and reports the choice
 * as the dialog's result: accepted for now, rejected for later. The constructor fetches the labels
 * by key, reads the release notes for the current locale from the description file, and lets
 * UpdateTipText join them with the offer's fields. The dialog starts no download itself; its
 * caller acts on the result.
 */
#include "CUpdateTip.h"

#include "KeyText.h"
#include "controls/DialogUnits.h"
#include "updates/UpdateDescription.h"
#include "updates/UpdateOffer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vidmill {

namespace {

// Levels other than 1 and 2 share the level 0 text, so an unexpected number, say 7, still gets a
// key.
const char* ImportanceKey(int importance) {
    switch (importance) {
    case 1:
        return "update_level1";
    case 2:
        return "update_level2";
    default:
        return "update_level0";
    }
}

QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(DialogUnits(88, 14));
    return button;
}

}  // namespace

// Labels and values are joined with nothing between them, so a separating space or colon has to
// come from the language text.
QString UpdateTipText(const LangMgr& languages, const UpdateOffer& offer, const std::string& describe) {
    const auto text = [&languages](const char* key) { return KeyText(languages, key); };
    const QStringList lines{
        text("update_new_ver") + QString::fromStdString(offer.LatestVersion),
        text("update_date") + QString::fromStdString(offer.BuildDate),
        text("update_importance") + text(ImportanceKey(offer.Importance)),
        QString(),
        text("update_describe"),
        QString::fromStdString(describe),
    };
    return lines.join(QLatin1Char('\n'));
}

std::uint32_t SystemLocaleId() { return LocaleIdFromPosix(QLocale().name().toStdString()); }

CUpdateTip::CUpdateTip(const LangMgr& languages, const UpdateOffer& offer,
                       const std::filesystem::path& descriptionFile, QWidget* parent)
    : QDialog(parent) {
    const auto text = [&languages](const char* key) { return KeyText(languages, key); };
    setObjectName(QStringLiteral("UpdateTip"));
    setWindowTitle(text("update_update_tip_title"));

    auto* headline = new QLabel(text("update_found"), this);
    headline->setObjectName(QStringLiteral("Headline"));
    auto* notes = new QPlainTextEdit(this);
    notes->setObjectName(QStringLiteral("TipText"));
    notes->setReadOnly(true);
    // Set as plain text, so markup in the notes appears as written instead of being rendered.
    notes->setPlainText(UpdateTipText(languages, offer, ReadUpdateDescribe(descriptionFile, SystemLocaleId())));
    QPushButton* later = MakeButton(text("update_later"), "LaterButton", this);
    QPushButton* now = MakeButton(text("update_now"), "NowButton", this);
    now->setDefault(true);
    connect(now, &QPushButton::clicked, this, &QDialog::accept);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(later);
    buttons->addWidget(now);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(headline);
    layout->addWidget(notes, 1);
    layout->addLayout(buttons);
    resize(DialogUnits(344, 185));
    // Focus starts on the accepting button rather than in the text, so Enter or Space takes the
    // update.
    now->setFocus();
}

}  // namespace vidmill
