/*
 * Builds a translated warning box on the heap and opens it without blocking, so the returned
 * pointer is good until the user closes the box.
 */
#include "WarningBox.h"

#include "controls/LangText.h"

#include <QMessageBox>
#include <QPushButton>

namespace vidmill {

QMessageBox* ShowWarning(QWidget* parent, const LangMgr& languages, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, LangText(languages, "product_name"), text, QMessageBox::Ok,
                                parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("WarningBox"));
    // Without a translation the button keeps Qt's own label.
    if (const QString ok = LangText(languages, "idok"); !ok.isEmpty()) {
        box->button(QMessageBox::Ok)->setText(ok);
    }
    box->open();
    return box;
}

}  // namespace vidmill
