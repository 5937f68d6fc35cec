/*
 * Lays out read-only text fields in group boxes, driven by a table of item ranges. One item number
 * ties the parts together: it picks the control id, the label text, the slot in fields_ and the
 * text in Fill. The constructor creates the fields once; Fill can run again to show another
 * source, and the folder button uses the path shown at that moment.
 */
#include "CPropGeneralPage.h"

#include "app/DesktopShell.h"
#include "controls/LangText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace vidmill {

namespace {

// The fields' control ids, in label order.
constexpr std::array<int, kPropertyFieldCount> kFieldIds = {1027, 1029, 1031, 1024, 1033, 1035, 1037,
                                                            1039, 1041, 1043, 1101, 1104, 1107, 1109};
// Item number of the source path, which lands in row 3 of the first group; OpenFolder reads this
// field.
constexpr int kPathItem = 3;
// Pixels: room for a typical full path.
constexpr int kPathFieldWidth = 300;

// A run of items from firstItem up to, but not including, endItem. The runs must join without gaps
// and end at kPropertyFieldCount: Fill writes through every slot of fields_, and an item in no
// group would leave a null pointer there.
struct Group {
    const char* key;
    int firstItem;
    int endItem;
};
constexpr Group kGroups[] = {{"prop_info_basic", 0, 5}, {"prop_info_video", 5, 9}, {"prop_info_audio", 9, 14}};

}  // namespace

CPropGeneralPage::CPropGeneralPage(const LangMgr& languages, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PropGeneralPage"));
    auto* layout = new QVBoxLayout(this);
    std::vector<QLabel*> labels;
    for (const Group& group : kGroups) {
        auto* box = new QGroupBox(LangText(languages, group.key), this);
        auto* grid = new QGridLayout(box);
        grid->setColumnStretch(1, 1);
        for (int item = group.firstItem; item < group.endItem; ++item) {
            const int row = item - group.firstItem;
            auto* field = new QLineEdit(box);
            field->setObjectName(QString::number(kFieldIds[static_cast<size_t>(item)]));
            field->setReadOnly(true);
            fields_[static_cast<size_t>(item)] = field;
            auto* label = new QLabel(LangText(languages, "prop_item_" + std::to_string(item)), box);
            label->setBuddy(field);
            labels.push_back(label);
            grid->addWidget(label, row, 0);
            grid->addWidget(field, row, 1);
            if (item == kPathItem) {
                auto* open = new QPushButton(LangText(languages, "prop_btn_opendir"), box);
                open->setObjectName(QStringLiteral("1017"));
                connect(open, &QPushButton::clicked, this, &CPropGeneralPage::OpenFolder);
                grid->addWidget(open, row, 2);
            }
        }
        layout->addWidget(box);
    }
    layout->addStretch(1);
    // The fields of all three groups start at one line.
    int labelWidth = 0;
    for (const QLabel* label : labels) {
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    }
    // Each box has a grid of its own that sizes its label column alone. With widest labels of 80,
    // 95 and 120 pixels, all labels get a minimum of 120.
    for (QLabel* label : labels) {
        label->setMinimumWidth(labelWidth);
    }
    Field(kPathItem)->setMinimumWidth(kPathFieldWidth);
}

void CPropGeneralPage::Fill(const PropertyTexts& texts) {
    for (int item = 0; item < kPropertyFieldCount; ++item) {
        Field(item)->setText(QString::fromStdString(texts[static_cast<size_t>(item)]));
        // setText leaves the cursor at the end, which would show only the tail of a text longer
        // than its field.
        Field(item)->setCursorPosition(0);
    }
}

QString CPropGeneralPage::FieldText(int item) const { return Field(item)->text(); }

void CPropGeneralPage::OpenFolder() { OpenFolderAndSelect(FieldText(kPathItem).toStdString()); }

}  // namespace vidmill
