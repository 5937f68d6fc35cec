/*
 * Builds the panel for choosing the output profile and folder, and passes each choice on to the
 * settings and the tasks. The constructor creates the controls first, because the language texts
 * and the folder history are then written into them. A profile travels from the popup through
 * ChooseProfile to the selected tasks and the core, and the chooser button is redrawn from what
 * the core then holds. A folder is checked by ValidateOutputFolder, whether it was picked,
 * confirmed with Enter or left by moving the focus. The buttons do nothing until BindCommands has
 * tied them to the command table.
 */
#include "CMainWnd.h"

#include "ChooserButton.h"
#include "ChooserPictures.h"
#include "PanelFrame.h"
#include "PanelTemplates.h"
#include "ParametersWnd.h"
#include "ProfileTarget.h"
#include "catalogue/Catalogue.h"
#include "controls/CHyperLink.h"
#include "controls/LangText.h"
#include "core/VidmillCore.h"
#include "frame/CommandTable.h"
#include "frame/FrameEvents.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vidmill {

namespace {

// The hyperlink's colours in the panel: black, and blue under the mouse.
const QColor kLinkColour(0, 0, 0);
const QColor kLinkVisitedColour(85, 26, 139);
const QColor kLinkHoverColour(0, 102, 204);

}  // namespace

CMainWnd::CMainWnd(VidmillCore& core, IProfileTarget& target, QWidget* parent)
    : CResizableDialog(panel::kMainPanelSize, parent), core_(core), target_(target) {
    setObjectName(QStringLiteral("MainPanel"));
    CreateControls();
    ApplyLanguage();
    LoadHistory();
}

void CMainWnd::CreateControls() {
    formatLabel_ = new QLabel(this);
    folderLabel_ = new QLabel(this);
    chooser_ = new ChooserButton(this);
    chooser_->setObjectName(QStringLiteral("1006"));
    folders_ = new QComboBox(this);
    folders_->setObjectName(QStringLiteral("1008"));
    folders_->setEditable(true);
    // The entries mirror history_, which ShowHistory writes out afresh. Qt's own insertion on
    // Enter would add entries that the history does not have.
    folders_->setInsertPolicy(QComboBox::NoInsert);
    folders_->setMaxVisibleItems(12);
    // Sizes the box by the minimum length set below instead of its longest entry, so a long path
    // does not widen the panel.
    folders_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    folders_->setMinimumContentsLength(12);
    browse_ = new QPushButton(this);
    // The object names of the three command buttons are the numbers of their command ids, here
    // kBrowseCommand.
    browse_->setObjectName(QStringLiteral("1010"));
    open_ = new QPushButton(this);
    open_->setObjectName(QStringLiteral("1012"));
    log_ = new QPushButton(this);
    log_->setObjectName(QStringLiteral("1236"));
    link_ = new CHyperLink(this);
    link_->setObjectName(QStringLiteral("1014"));
    link_->SetAutoSize(false);
    link_->SetColours(kLinkColour, kLinkVisitedColour, kLinkHoverColour);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 9, 10, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->addWidget(formatLabel_, 0, 0);
    grid->addWidget(chooser_, 0, 1, 1, 3);
    grid->addWidget(folderLabel_, 1, 0);
    grid->addWidget(folders_, 1, 1);
    grid->addWidget(browse_, 1, 2);
    grid->addWidget(open_, 1, 3);
    grid->addWidget(link_, 2, 0, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(log_, 2, 3);
    grid->setColumnStretch(1, 1);

    connect(chooser_, &QPushButton::clicked, this, &CMainWnd::OpenChooser);
    // The filter catches the loss of focus; the two connections below cover a picked entry and the
    // Enter key.
    folders_->installEventFilter(this);
    connect(folders_, &QComboBox::activated, this, [this] { ValidateOutputFolder(); });
    // lineEdit() is null unless the box is editable, so setEditable(true) has to come earlier.
    connect(folders_->lineEdit(), &QLineEdit::returnPressed, this, [this] { ValidateOutputFolder(); });
}

// Call it once: a second call would connect the buttons again and run each command twice per
// click. The handlers hold this panel, so the table must not run them after the panel is gone.
void CMainWnd::BindCommands(CommandTable& commands) {
    commands.SetHandler(kBrowseCommand, [this](int) { BrowseOutputFolder(); });
    commands.SetHandler(kOpenCommand, [this](int) { OpenOutputFolder(); });
    commands.SetHandler(kLogCommand, [this](int) { RequestLog(); });
    const std::pair<QPushButton*, int> buttons[] = {{browse_, kBrowseCommand}, {open_, kOpenCommand},
                                                    {log_, kLogCommand}};
    for (const auto& [button, id] : buttons) {
        // The table is the connection's context object, so the connection ends with the table the
        // lambda refers to. The id is copied because the loop's binding does not outlive the loop.
        connect(button, &QPushButton::clicked, &commands, [&commands, id = id] { commands.Execute(id); });
    }
}

void CMainWnd::ApplyLanguage() {
    const LangMgr& languages = core_.languages();
    formatLabel_->setText(LangText(languages, "targettype"));
    folderLabel_->setText(LangText(languages, "outputdir"));
    log_->setText(LangText(languages, "btn_logbtn"));
    browse_->setText(LangText(languages, "btn_outputdir_browse"));
    open_->setText(LangText(languages, "btn_outputdir_open"));
    link_->SetText(LangText(languages, "link_visit"));
    link_->SetTarget(LangText(languages, "web_url"));
    // The link does not size itself, so the layout is told that the new text may need another
    // width.
    link_->updateGeometry();
    // The profile's name is a text of the language too.
    RefreshChooserLabel();
}

void CMainWnd::RefreshChooserLabel() {
    const ConvertSetting& profile = core_.currentProfile();
    chooser_->setText(ProfileTitle(core_.languages(), profile));
    QPixmap picture = LoadCataloguePicture(CataloguePicturePath(profile.icon));
    // A picture that cannot be loaded comes back null; the general video icon then takes its
    // place, so the button is not left bare.
    if (picture.isNull()) {
        picture = LoadCataloguePicture(CataloguePicturePath("icons/general video_16.bmp"));
    }
    chooser_->setIcon(QIcon(picture));
    chooser_->setToolTip(LangText(core_.languages(), profile.desc));
}

void CMainWnd::OpenChooser() {
    const Catalogue& catalogue = core_.catalogue();
    int group = 0;
    int profile = -1;
    // The popup opens at the profile saved in the settings. If that name is not in the catalogue,
    // both indices are set again, whatever the search left in them, and no profile is preselected.
    if (!FindProfileIndex(catalogue, core_.settings().param_sel, group, profile)) {
        group = 0;
        profile = -1;
    }
    ParametersWnd popup(catalogue, core_.languages(), chooser_);
    popup.Preselect(group, profile);
    popup.Exec(QRect(chooser_->mapToGlobal(QPoint(0, 0)), chooser_->size()));
    ChooseProfile(popup.ChosenGroup(), popup.ChosenProfile());
}

// Negative indices are turned away before GetProfile sees them, and nothing has been changed by
// then. The order below matters: chosen is moved from last, after its two other uses, and the
// label is refreshed after that because it reads the core's current profile.
bool CMainWnd::ChooseProfile(int group, int profile) {
    ConvertSetting chosen;
    if (group < 0 || profile < 0 || !GetProfile(core_.catalogue(), group, profile, chosen)) {
        return false;
    }
    target_.ApplyProfileToSelection(chosen);
    core_.settings().param_sel = chosen.name;
    core_.currentProfile() = std::move(chosen);
    RefreshChooserLabel();
    return true;
}

void CMainWnd::RequestLog() {
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack, unlike those given to postEvent.
    FrameMessage open(msg::kLogWindow, 1);
    QCoreApplication::sendEvent(window(), &open);
}

void CMainWnd::paintEvent(QPaintEvent*) { PaintPanelEdges(this, true, false); }

}  // namespace vidmill
