#include "WarningBox.h"

#include <QMessageBox>

namespace vidmill {

QMessageBox* ShowWarning(QWidget* parent, const QString& caption, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("WarningBox"));
    box->open();
    return box;
}

}  // namespace vidmill
