#pragma once

#include "PropertyTexts.h"

#include <QWidget>
#include <array>

class QLineEdit;

namespace vidmill {

class LangMgr;

// The media properties page: read-only fields in three groups (file, video, audio) and a
// button that opens the source's folder with the file selected.
class CPropGeneralPage : public QWidget {
    Q_OBJECT
public:
    CPropGeneralPage(const LangMgr& languages, QWidget* parent);

    void Fill(const PropertyTexts& texts);
    // The field of label "prop_item_<item>".
    QLineEdit* Field(int item) const { return fields_[static_cast<size_t>(item)]; }
    QString FieldText(int item) const;

private:
    void OpenFolder();

    std::array<QLineEdit*, kPropertyFieldCount> fields_{};
};

}  // namespace vidmill
