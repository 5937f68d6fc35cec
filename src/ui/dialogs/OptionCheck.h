#pragma once

#include <QCheckBox>

namespace vidmill {

// A check box of the options pages, named by its control id.
inline QCheckBox* OptionCheck(const char* id, const QString& text, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(id));
    box->setChecked(checked);
    return box;
}

}  // namespace vidmill
